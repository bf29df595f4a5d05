#pragma once

#include <memory>
#include <string>

#include "backend/config.hpp"
#include "backend/http/router.hpp"
#include "backend/realtime/publisher.hpp"
#include "backend/storage/file_store.hpp"
#include "chat/messages/message_service.hpp"
#include "chat/messages/scheduler.hpp"

namespace banterly::chat::messages {

/// The message calls with their store and the scheduler that sends due messages.
class MessageRoutes {
 public:
  MessageRoutes(const Config& config, const std::string& db_path, storage::FileStore& files,
                realtime::Publisher& publisher);
  /// Starts sending due scheduled messages (and digests) in the background.
  void start() { scheduler_.start(); }
  /// Stops the background sending; a delivery in progress finishes first.
  void stop() { scheduler_.stop(); }
  /// The service, to register its routes.
  MessageService& service() { return service_; }

 private:
  MessageStore store_;
  MessageService service_;
  Scheduler scheduler_;
};

/// Builds the message calls and registers them under the chat scope.
std::unique_ptr<MessageRoutes> register_message_routes(const Config& config,
                                                       const std::string& db_path,
                                                       storage::FileStore& files,
                                                       realtime::Publisher& publisher,
                                                       http::Router& router,
                                                       http::RouteScope& chat);

}  // namespace banterly::chat::messages
