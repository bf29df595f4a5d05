#pragma once

#include <memory>

#include "backend/http/router.hpp"
#include "chat/messages/message_service.hpp"
#include "chat/messages/scheduler.hpp"
#include "chat/service/call.hpp"

namespace banterly::chat {

/// Messages, reactions, threads, files, GIFs, scheduled messages and notifications.
void register_message_routes(ChatRoutes& routes);

/// The message work that runs beside the requests: sending due scheduled messages (through the
/// same path as a normal send) and daily digests. Also serves the GIF files, which image
/// elements fetch without credentials, at "/gifs/v1/media/{name}".
class MessageBackground {
 public:
  MessageBackground(http::Router& router, Services& services);
  ~MessageBackground();
  MessageBackground(const MessageBackground&) = delete;
  MessageBackground& operator=(const MessageBackground&) = delete;

  /// Starts the background thread.
  void start() { scheduler_.start(); }
  /// Stops it; a delivery in progress finishes first.
  void stop() { scheduler_.stop(); }

 private:
  messages::MessageStore store_;
  messages::MessageService service_;
  messages::Scheduler scheduler_;
};

}  // namespace banterly::chat
