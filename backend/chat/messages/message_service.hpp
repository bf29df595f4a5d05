#pragma once

#include <cstdint>
#include <string>

#include "backend/config.hpp"
#include "backend/http/router.hpp"
#include "backend/realtime/publisher.hpp"
#include "backend/storage/file_store.hpp"
#include "chat/messages/gif_catalogue.hpp"
#include "chat/messages/message_store.hpp"
#include "chat/service/call.hpp"

namespace banterly::chat::messages {

/// The chat service's calls for messages, reactions, threads, channel lists, files, GIFs,
/// scheduled messages and the notifications inbox, and the broadcasts they make.
class MessageService {
 public:
  MessageService(const Config& config, MessageStore& store, storage::FileStore& files,
                 realtime::Publisher& publisher);

  /// Adds the calls under the chat scope; `owner` keeps this service alive with the routes.
  void register_routes(ChatRoutes& chat, std::shared_ptr<void> owner);
  /// Adds the GIF files at "/gifs/v1/media/{name}", open to anyone (image elements send no
  /// credentials).
  static void register_media(http::Router& router);

  /// Sends the scheduled messages due at `now` (through the same path as a normal send) and
  /// records why those that cannot go out failed.
  void deliver_due(std::int64_t now);
  /// Writes the daily digests that are due at `now` to the outbox.
  void send_digests(std::int64_t now);
  /// Called after a message is scheduled, so the scheduler can plan again.
  void on_scheduled(std::function<void()> hook) { on_scheduled_ = std::move(hook); }

 private:
  http::Response send_message(http::RequestContext& ctx);
  http::Response edit_message(http::RequestContext& ctx);
  http::Response delete_message(http::RequestContext& ctx);
  http::Response toggle_reaction(http::RequestContext& ctx);
  http::Response mark_read(http::RequestContext& ctx);
  http::Response get_banner(http::RequestContext& ctx);
  http::Response clear_banner(http::RequestContext& ctx);
  http::Response highlights(http::RequestContext& ctx);
  http::Response file_list(http::RequestContext& ctx);
  http::Response panel(http::RequestContext& ctx, bool files);
  http::Response upload(http::RequestContext& ctx);
  http::Response attachment_url(http::RequestContext& ctx);
  http::Response delete_attachment(http::RequestContext& ctx);
  http::Response gifs(http::RequestContext& ctx);
  static http::Response gif_file(http::RequestContext& ctx);
  http::Response list_scheduled(http::RequestContext& ctx);
  http::Response create_scheduled(http::RequestContext& ctx);
  http::Response delete_scheduled(http::RequestContext& ctx);
  http::Response notifications(http::RequestContext& ctx);
  http::Response read_notifications(http::RequestContext& ctx);
  /// Tells the person's windows their unread notification count.
  void announce_unread(const std::string& user_id);

  /// Announces a stored message: to its channel, as activity, to those notified; writes e-mails.
  void announce(const SendOutcome& outcome, const ChannelFacts& channel);
  void publish_message(const std::string& channel_id, const std::string& event,
                       const nlohmann::json& message);
  void remove_files(const std::vector<std::string>& file_ids);

  const Config& config_;
  MessageStore& store_;
  storage::FileStore& files_;
  realtime::Publisher& publisher_;
  GifCatalogue gifs_;
  std::function<void()> on_scheduled_;
};

}  // namespace banterly::chat::messages
