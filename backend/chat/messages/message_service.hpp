#pragma once

#include <cstdint>
#include <functional>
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
  // The chat calls: each answers its JSON result or ends the request with a refusal.
  nlohmann::json send_message(Call& call);
  nlohmann::json edit_message(Call& call);
  nlohmann::json delete_message(Call& call);
  nlohmann::json toggle_reaction(Call& call);
  nlohmann::json mark_read(Call& call);
  nlohmann::json get_banner(Call& call);
  nlohmann::json clear_banner(Call& call);
  nlohmann::json highlights(Call& call);
  nlohmann::json file_list(Call& call);
  nlohmann::json panel(Call& call, bool files);
  nlohmann::json upload(Call& call);
  nlohmann::json attachment_url(Call& call);
  nlohmann::json delete_attachment(Call& call);
  nlohmann::json gifs(Call& call);
  nlohmann::json list_scheduled(Call& call);
  nlohmann::json create_scheduled(Call& call);
  nlohmann::json delete_scheduled(Call& call);
  nlohmann::json notifications(Call& call);
  nlohmann::json read_notifications(Call& call);
  /// The GIF file itself (not a chat call: open to anyone, and not JSON).
  static http::Response gif_file(http::RequestContext& ctx);

  /// The channel of the path's {channelId} if the caller may read it; otherwise ends the
  /// request with "gone".
  ChannelFacts readable_channel(Call& call);
  /// Tells the caller's windows their unread notification count.
  void announce_unread(Call& call);

  /// Where a broadcast goes: queued on a call (sent once it succeeded), or straight out from
  /// the background sender.
  using Emit = std::function<void(std::string topic, std::string event, nlohmann::json payload)>;
  static Emit call_emit(Call& call);
  Emit publish_now();

  /// Announces a stored message: to its channel, as activity, to those notified; writes e-mails.
  void announce(const SendOutcome& outcome, const ChannelFacts& channel, const Emit& emit);
  static void publish_message(const Emit& emit, const std::string& channel_id,
                              const std::string& event, const nlohmann::json& message);
  void remove_files(const std::vector<std::string>& file_ids);

  const Config& config_;
  MessageStore& store_;
  storage::FileStore& files_;
  realtime::Publisher& publisher_;
  GifCatalogue gifs_;
  std::function<void()> on_scheduled_;
};

}  // namespace banterly::chat::messages
