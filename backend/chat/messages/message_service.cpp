/*
 * Handles the chat's message calls: it checks each request's fields and the caller's access
 * through the store, writes through `MessageStore`, then broadcasts realtime events about the
 * change. `register_routes` binds every handler to a route under a shared refusal code, and each
 * route closure holds `owner` so the service outlives its routes. New messages, whether sent by a
 * caller or delivered from the schedule by `deliver_due`, go through the store and then
 * `announce`. That uses `call_emit` during a request and `publish_now` for background work that
 * has no call. Uploaded files are put in the file store before their record is written and removed
 * again when that record is refused or fails.
 */
#include "chat/messages/message_service.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>

#include "backend/util/crypto.hpp"
#include "backend/util/json.hpp"
#include "backend/util/outbox.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"
#include "chat/messages/multipart.hpp"
#include "chat/rules/attachment_rules.hpp"
#include "chat/rules/message_rules.hpp"
#include "chat/rules/text.hpp"
#include "chat/service/refusal.hpp"

namespace banterly::chat::messages {

namespace bhttp = http::bhttp;
using nlohmann::json;
using rules::Refusal;

namespace {

// A message larger than this goes out as a refetch marker rather than in full.
constexpr std::size_t kLargeMessage = 32 * 1024;
// Rows per page for the highlight and file panels and for the notification inbox. The store
// reports whether more rows follow.
constexpr int kPanelPage = 30;
constexpr int kInboxPage = 30;

// The message calls name their refusals; the route wrapper adds this code to each.
constexpr const char* kRefusalCode = "chat_refused";

json ok() { return {{"ok", true}}; }

// An optional text field: missing or null is none; anything else must be a text.
rules::Checked<std::optional<std::string>> optional_text(const json& body, const char* key) {
  using Out = std::optional<std::string>;
  // A missing key and an explicit null both mean none, so clients may send either.
  if (!body.contains(key) || body[key].is_null()) return Out{};
  if (!body[key].is_string()) return rules::bad_request(std::string(key) + " must be a text.");
  return Out{body[key].get<std::string>()};
}

// An optional id field (parentId, messageId).
rules::Checked<std::optional<std::string>> optional_id(const json& body, const char* key) {
  using Out = std::optional<std::string>;
  if (!body.contains(key) || body[key].is_null()) return Out{};
  // The single value is wrapped in a one-element array so the list check for ids can validate it.
  // Its only element is then the checked id.
  auto ids = rules::check_ids(json::array({body[key]}), key);
  if (!ids) return rules::bad_request(std::string(key) + " must be an id.");
  return Out{ids->front()};
}

// Both query values or neither: one without the other is refused. The time is parsed and formatted
// again, so the store always compares the form format_iso writes.
rules::Checked<std::optional<std::pair<std::string, std::string>>> keyset(const Call& call) {
  using Out = std::optional<std::pair<std::string, std::string>>;
  auto before = call.query("before");
  auto before_id = call.query("beforeId");
  if (!before && !before_id) return Out{};
  auto bad = rules::bad_request("Send before and beforeId together.");
  if (!before || !before_id) return bad;
  auto at = parse_iso(*before);
  auto id = rules::check_ids(json::array({*before_id}), "beforeId");
  if (!at || !id) return bad;
  return Out{std::pair{format_iso(*at), *before_id}};
}

Refusal channel_gone() { return rules::not_found("This conversation isn't available."); }
Refusal message_gone() { return rules::not_found("That message isn't available."); }

// Tells the rules whether the caller is acting on their own message.
rules::Subject subject(const std::string& a, const std::string& b) {
  return a == b ? rules::Subject::Self : rules::Subject::Other;
}

}  // namespace

MessageService::MessageService(const Config& config, MessageStore& store, storage::FileStore& files,
                               realtime::Publisher& publisher)
    : config_(config), store_(store), files_(files), publisher_(publisher) {}

// Each closure keeps a copy of `owner`, the object that holds this service, so `this` stays valid
// as long as any route can still run.
void MessageService::register_routes(ChatRoutes& chat, std::shared_ptr<void> owner) {
  auto bind = [this, owner](json (MessageService::*fn)(Call&)) {
    return [this, owner, fn](Call& call) { return (this->*fn)(call); };
  };
  // Every route below shares kRefusalCode. The upload route also gets the configured body limit.
  chat.coded(kRefusalCode)
      .post("/channels/{channelId}/messages", bind(&MessageService::send_message))
      .post("/channels/{channelId}/read", bind(&MessageService::mark_read))
      .get("/channels/{channelId}/banner", bind(&MessageService::get_banner))
      .post("/channels/{channelId}/banner/clear", bind(&MessageService::clear_banner))
      .get("/channels/{channelId}/highlights", bind(&MessageService::highlights))
      .get("/channels/{channelId}/files", bind(&MessageService::file_list))
      .get("/channels/{channelId}/scheduled", bind(&MessageService::list_scheduled))
      .post("/channels/{channelId}/scheduled", bind(&MessageService::create_scheduled))
      .post("/scheduled/{scheduledId}/delete", bind(&MessageService::delete_scheduled))
      .post("/messages/{messageId}/reactions", bind(&MessageService::toggle_reaction))
      .post("/messages/{messageId}/edit", bind(&MessageService::edit_message))
      .post("/messages/{messageId}/delete", bind(&MessageService::delete_message))
      .post("/channels/{channelId}/attachments", bind(&MessageService::upload),
            config_.upload_limit)
      .get("/attachments/{attachmentId}/url", bind(&MessageService::attachment_url))
      .post("/attachments/{attachmentId}/delete", bind(&MessageService::delete_attachment))
      .get("/gifs", bind(&MessageService::gifs))
      .get("/notifications", bind(&MessageService::notifications))
      .post("/notifications/read", bind(&MessageService::read_notifications));
}

// This route is outside the chat scope and open without credentials. Its errors use the function
// style.
void MessageService::register_media(http::Router& router) {
  router.scope("/gifs/v1", http::ErrorStyle::Function)
      .add(bhttp::verb::get, "/media/{name}", http::Access::Open, &MessageService::gif_file);
}

// ---- messages --------------------------------------------------------------------------------

json MessageService::send_message(Call& call) {
  const json& b = call.body();
  auto channel = readable_channel(call);
  // The body is checked for type before the optional fields, so a missing body is reported first.
  if (!b.contains("body") || !b["body"].is_string())
    refuse(rules::bad_request("body must be a text."));
  auto client_id = accept(optional_text(b, "clientId"));
  // The size counts bytes. An empty clientId is refused rather than treated as absent.
  if (client_id && (client_id->empty() || client_id->size() > 100)) {
    refuse(rules::bad_request("clientId must be a text of 1 to 100 characters."));
  }
  auto parent = accept(optional_id(b, "parentId"));
  auto mentions = accept(rules::check_ids(b.value("mentionUserIds", json()), "mentionUserIds"));
  auto attachments = accept(rules::check_attachment_ids(b.value("attachmentIds", json())));
  const auto text = b["body"].get<std::string>();
  // The rules check the body without its emphasis part, together with the number of attachments.
  auto split = rules::parse_emphasis(text);
  require(rules::check_message_body(split.body, attachments.size()));
  // Which emphasis is kept depends on whether the message is a thread reply or a channel message.
  // emphasis_name may give none.
  auto place = parent ? rules::Place::Thread : rules::Place::Channel;
  auto emphasis = rules::emphasis_name(rules::stored_emphasis(split.emphasis, place));

  NewMessage m{channel.id,
               call.caller(),
               std::string(split.body),
               emphasis ? std::optional<std::string>(*emphasis) : std::nullopt,
               parent,
               client_id,
               mentions,
               attachments,
               format_iso(now_ms())};
  // The store answers once the message is committed, so the broadcasts follow the commit.
  auto outcome = accept(store_.send(m));
  // When the store reports no new message (created is false), nothing is broadcast again, but the
  // stored message is still returned.
  if (outcome.created) announce(outcome, channel, call_emit(call));
  return {{"message", outcome.message}};
}

// Publishes straight to the publisher, for background work that has no call to broadcast through.
MessageService::Emit MessageService::publish_now() {
  return [this](std::string topic, std::string event, json payload) {
    publisher_.publish(topic, event, payload);
  };
}

// Captures the call by reference, so the Emit must not be used after the call ends.
MessageService::Emit MessageService::call_emit(Call& call) {
  return [&call](std::string topic, std::string event, json payload) {
    call.broadcast(std::move(topic), std::move(event), std::move(payload));
  };
}

// A missing channel and an unreadable one get the same not-found refusal, so the caller can't tell
// them apart.
ChannelFacts MessageService::readable_channel(Call& call) {
  auto channel = store_.channel(call.param("channelId", channel_gone()), call.caller());
  if (!channel || !channel->readable) refuse(channel_gone());
  return *channel;
}

void MessageService::publish_message(const Emit& emit, const std::string& channel_id,
                                     const std::string& event, const json& message) {
  // The serialized size decides. For example, a 40,000-byte dump is over 32 KiB, so only id,
  // parent_id and refetch: true go out.
  if (message.dump().size() > kLargeMessage) {
    emit("channel:" + channel_id, event,
         {{"id", message["id"]}, {"parent_id", message["parent_id"]}, {"refetch", true}});
  } else {
    emit("channel:" + channel_id, event, message);
  }
}

void MessageService::announce(const SendOutcome& out, const ChannelFacts& channel,
                              const Emit& emit) {
  const auto& msg = out.message;
  publish_message(emit, channel.id, "message.created", msg);
  // The thread's root message changes with a reply, so it is sent again as an update.
  if (out.root) publish_message(emit, channel.id, "message.updated", *out.root);
  if (out.banner_changed) emit("channel:" + channel.id, "channel.banner", json::object());
  for (const auto& u : out.added_to_channel) {
    emit("user:" + u, "structure", json::object());
  }
  json activity = {
      {"channel_id", channel.id}, {"user_id", msg["user_id"]}, {"created_at", msg["created_at"]}};
  // The space topic reaches everyone in the space; a channel not all of them read announces
  // itself only to its readers.
  auto readers = store_.readers(channel.id, channel.space_id);
  if (readers->whole_space) {
    emit("space:" + channel.space_id, "activity", activity);
  } else {
    for (const auto& u : readers->ids) emit("user:" + u, "activity", activity);
  }
  // Each notified person gets the kind of notification and the message id on their own topic.
  for (const auto& n : out.notified) {
    emit("user:" + n.user_id, "notification",
         {{"channel_id", channel.id}, {"kind", n.kind}, {"message_id", msg["id"]}});
  }
  // The message is stored and announced: an outbox that can't be written must not undo that.
  for (const auto& e : out.emails) {
    try {
      write_outbox(config_, e.to, e.subject, e.body);
    } catch (const std::exception&) {
    }
  }
}

json MessageService::edit_message(Call& call) {
  const json& b = call.body();
  const auto& me = call.caller();
  auto msg = store_.message(call.param("messageId", message_gone()));
  // A missing message and one in an unreadable channel get the same refusal.
  if (msg.is_null() || !store_.can_read(msg["channel_id"], me)) refuse(message_gone());
  // A message counts as deleted once deleted_at is set. The edit rule receives that state.
  auto state =
      msg["deleted_at"].is_null() ? rules::MessageState::Live : rules::MessageState::Deleted;
  require(rules::can_edit_message(subject(msg["user_id"], me), state));
  if (!b.contains("body") || !b["body"].is_string())
    refuse(rules::bad_request("body must be a text."));
  auto text = b["body"].get<std::string>();
  require(rules::check_edited_body(text));
  auto mentions = accept(rules::check_ids(b.value("mentionUserIds", json()), "mentionUserIds"));
  // The channel is looked up again for its space, because mentions are accepted only for people
  // who hold a role in that space.
  auto channel = store_.channel(msg["channel_id"], me);
  require(rules::check_mentions(mentions, [&](const std::string& u) {
    return store_.role(channel->space_id, u).has_value();
  }));
  // The store returns the edited message, which is both broadcast and returned to the caller.
  auto updated = store_.edit(msg["id"], text, mentions, format_iso(now_ms()));
  publish_message(call_emit(call), channel->id, "message.updated", updated);
  return {{"message", updated}};
}

json MessageService::delete_message(Call& call) {
  const auto& me = call.caller();
  auto msg = store_.message(call.param("messageId", message_gone()));
  if (msg.is_null()) refuse(message_gone());
  auto channel = store_.channel(msg["channel_id"], me);
  // Deleting needs a role in the space, not only read access. Without one, the message looks gone.
  if (!channel || !channel->readable || !channel->role) refuse(message_gone());
  const std::string author = msg["user_id"];
  std::optional<rules::Role> author_role;
  // author_role stays empty when the author no longer holds a role in the space.
  // can_delete_message decides what that allows.
  if (auto r = store_.role(channel->space_id, author)) author_role = rules::parse_role(*r);
  auto state =
      msg["deleted_at"].is_null() ? rules::MessageState::Live : rules::MessageState::Deleted;
  // A role that doesn't parse is treated as Guest.
  auto actor = rules::parse_role(*channel->role).value_or(rules::Role::Guest);
  require(rules::can_delete_message(actor, subject(author, me), author_role, state));
  const auto at = format_iso(now_ms());
  bool was_banner = false;
  // The store marks the message deleted and returns the ids of its stored files, which are then
  // removed from the file store.
  remove_files(store_.remove(msg["id"], at, was_banner));
  call.broadcast("channel:" + channel->id, "message.deleted",
                 {{"id", msg["id"]}, {"deleted_at", at}, {"parent_id", msg["parent_id"]}});
  if (was_banner) call.broadcast("channel:" + channel->id, "channel.banner");
  return ok();
}

json MessageService::toggle_reaction(Call& call) {
  const json& b = call.body();
  const auto& me = call.caller();
  auto msg = store_.message(call.param("messageId", message_gone()));
  if (msg.is_null() || !store_.can_read(msg["channel_id"], me)) refuse(message_gone());
  // `!emoji` is a field that isn't text, and `!*emoji` is a missing or null field.
  auto emoji = optional_text(b, "emoji");
  // Refused when the emoji is blank, over 64 bytes, or has surrounding whitespace, where trimming
  // changes the length. For example, " 👍" is refused.
  if (!emoji || !*emoji || rules::trim_js(emoji->value()).empty() || emoji->value().size() > 64 ||
      rules::trim_js(emoji->value()).size() != emoji->value().size()) {
    refuse(rules::bad_request("Pick one emoji to react with."));
  }
  // The emoji is checked before the deletion state.
  if (!msg["deleted_at"].is_null()) refuse(rules::conflict("This message was deleted."));
  // True when the reaction was added, false when an existing one was removed.
  bool added = store_.toggle_reaction(msg["id"], me, emoji->value(), format_iso(now_ms()));
  call.broadcast("channel:" + msg["channel_id"].get<std::string>(), "reaction.changed",
                 {{"message_id", msg["id"]},
                  {"user_id", me},
                  {"emoji", emoji->value()},
                  {"added", added},
                  {"parent_id", msg["parent_id"]}});
  return {{"added", added}};
}

json MessageService::mark_read(Call& call) {
  const json& b = call.body();
  auto channel = readable_channel(call);
  auto message_id = accept(optional_id(b, "messageId"));
  // The store returns false when the given message isn't in this channel.
  if (!store_.mark_read(channel.id, call.caller(), message_id, format_iso(now_ms()))) {
    refuse(rules::not_found("That message isn't in this channel."));
  }
  // Reading a channel also reads its notifications.
  announce_unread(call);
  return ok();
}

// ---- channel lists ---------------------------------------------------------------------------

json MessageService::get_banner(Call& call) {
  auto channel = readable_channel(call);
  return {{"message", store_.banner(channel.id)}};
}

json MessageService::clear_banner(Call& call) {
  const auto& me = call.caller();
  auto channel = readable_channel(call);
  auto banner = store_.banner(channel.id);
  // Clearing a channel with no banner succeeds without doing anything.
  if (banner.is_null()) return ok();
  auto role = channel.role ? rules::parse_role(*channel.role) : std::nullopt;
  // Allowed for the banner's author, the channel's creator, or a manager role.
  bool may =
      banner["user_id"] == me || channel.created_by == me || (role && rules::is_manager(*role));
  if (!may) {
    refuse(rules::forbidden(
        "Only the banner's author, the channel's creator, owners and admins can take it down."));
  }
  // The event goes out only when the store actually cleared a banner, for example not when another
  // request cleared it first.
  if (store_.clear_banner(channel.id)) call.broadcast("channel:" + channel.id, "channel.banner");
  return ok();
}

json MessageService::highlights(Call& call) { return panel(call, false); }

json MessageService::file_list(Call& call) { return panel(call, true); }

// With `files` true the store lists messages with files, otherwise highlights. Both use the same
// keyset cursor and page size.
json MessageService::panel(Call& call, bool files) {
  auto channel = readable_channel(call);
  auto before = accept(keyset(call));
  bool has_more = false;
  auto messages = store_.panel(channel.id, files, before, kPanelPage, has_more);
  return {{"messages", messages}, {"hasMore", has_more}};
}

// ---- files -----------------------------------------------------------------------------------

json MessageService::upload(Call& call) {
  auto channel = readable_channel(call);
  // The file comes as a multipart form, read straight from the request.
  const auto& ctx = call.context();
  // The boundary comes from the Content-Type header, and the raw request body is parsed with it.
  auto boundary = form_boundary(ctx.header("Content-Type"));
  auto bad_form = rules::bad_request("Send the file as a multipart form.");
  if (!boundary) refuse(bad_form);
  auto parts = parse_form(ctx.request.body(), *boundary);
  if (!parts) refuse(bad_form);
  auto field = [&](std::string_view name) -> const FormPart* {
    for (const auto& p : *parts) {
      if (p.name == name) return &p;
    }
    return nullptr;
  };
  const FormPart* file = field("file");
  if (!file) refuse(rules::bad_request("Choose a file to upload."));
  // An explicit filename field takes precedence over the name the file part carries.
  std::string filename =
      field("filename") ? std::string(field("filename")->data) : file->filename.value_or("");
  filename = std::string(rules::trim_js(filename));
  // The set is built with length 5, so NUL is included along with CR, LF and both slashes. The
  // limit of 255 counts bytes.
  if (filename.empty() || filename.size() > 255 ||
      filename.find_first_of(std::string("\0\r\n/\\", 5)) != std::string::npos) {
    refuse(rules::bad_request("Give the file a name of up to 255 characters."));
  }
  // Names are stored, searched and sent to others as text: bytes that aren't UTF-8 can't be.
  if (!is_clean_text(filename)) {
    refuse(rules::bad_request("The file name is not valid text. Rename the file and try again."));
  }
  require(rules::check_attachment_size(file->data.size()));
  // A contentType field takes precedence. The declared type is checked against the file's first
  // kSniffBytes bytes.
  auto declared = field("contentType") ? std::string(field("contentType")->data)
                                       : file->content_type.value_or("");
  auto type =
      accept(rules::check_declared_type(declared, file->data.substr(0, rules::kSniffBytes)));
  auto text_of = [&](std::string_view name) -> std::optional<std::string_view> {
    if (const auto* p = field(name)) return p->data;
    return std::nullopt;
  };
  // width and height are optional form fields.
  auto dims = accept(rules::check_dimensions(text_of("width"), text_of("height")));
  const FormPart* thumb = field("thumbnail");
  if (thumb) {
    // The thumbnail is checked by its leading bytes and its size.
    require(rules::check_thumbnail(thumb->data.substr(0, rules::kSniffBytes), thumb->data.size()));
  }

  auto stored = files_.put(file->data, type, filename);
  std::optional<db::StoredFile> stored_thumb;
  // If the thumbnail can't be stored, the already stored file is removed before the error goes on.
  try {
    if (thumb) stored_thumb = files_.put(thumb->data, "image/jpeg", "thumbnail.jpg");
  } catch (...) {
    remove_files({stored.id});
    throw;
  }
  UploadRecord u;
  u.id = random_uuid();
  u.channel_id = channel.id;
  u.uploader_id = call.caller();
  u.content_type = type;
  u.filename = filename;
  u.file_id = stored.id;
  u.space_id = channel.space_id;
  u.size = stored.size;
  if (stored_thumb) {
    u.thumbnail_file_id = stored_thumb->id;
    u.thumbnail_content_type = "image/jpeg";
  }
  std::vector<std::string> unused = {stored.id};
  if (stored_thumb) unused.push_back(stored_thumb->id);
  std::optional<rules::Verdict> v;
  try {
    // The thumbnail size is 0 when there is none.
    v = store_.insert_upload(u, stored_thumb ? stored_thumb->size : 0, dims, format_iso(now_ms()));
  } catch (...) {
    remove_files(unused);  // a full disk, say: no file stays without its record
    throw;
  }
  // A refused record removes both stored files before the refusal.
  if (!*v) {
    remove_files(unused);
    refuse(v->refusal());
  }
  // The answer is read back from the store.
  return {{"attachment", store_.attachment_json(u.id)}};
}

json MessageService::attachment_url(Call& call) {
  const auto& me = call.caller();
  auto gone = rules::not_found("This file is gone.");
  auto u = store_.upload(call.param("attachmentId", gone));
  if (!u) refuse(gone);
  // An unsent upload is its uploader's; a sent one is read like its message.
  if (!u->message_id ? u->uploader_id != me : !store_.can_read(u->channel_id, me)) refuse(gone);
  // Files of a deleted message read as gone.
  if (u->message_deleted_at) refuse(gone);
  auto variant = call.query("variant").value_or("original");
  storage::SignedUrl url;
  if (variant == "original") {
    // Types that may not be shown inline are signed as attachments, so they download instead of
    // rendering.
    url = files_.sign(u->file_id, rules::may_serve_inline(u->content_type)
                                      ? storage::Disposition::Inline
                                      : storage::Disposition::Attachment);
  } else if (variant == "thumbnail") {
    auto width = call.query("width");
    int w = 0;
    // A width that doesn't parse leaves w at 0 and is refused.
    if (width) std::from_chars(width->data(), width->data() + width->size(), w);
    if (width && (w <= 0 || w > 10000)) {
      refuse(rules::bad_request("width must be a whole number of pixels."));
    }
    if (u->thumbnail_file_id) {
      url = files_.sign(*u->thumbnail_file_id, storage::Disposition::Inline);
    } else if (u->content_type.starts_with("image/") && rules::may_serve_inline(u->content_type)) {
      url = files_.sign(u->file_id, storage::Disposition::Inline);
    } else {
      refuse(rules::not_found("This file has no preview."));
    }
  } else {
    refuse(rules::bad_request("variant must be \"thumbnail\" or \"original\"."));
  }
  return {{"url", url.url}, {"expiresAt", url.expires_at}};
}

json MessageService::delete_attachment(Call& call) {
  auto gone = rules::not_found("This file is gone.");
  auto u = store_.upload(call.param("attachmentId", gone));
  // Only the uploader sees their upload here. Others get the same not-found.
  if (!u || u->uploader_id != call.caller()) refuse(gone);
  // A file already sent with a message can't be removed on its own.
  if (u->message_id) refuse(rules::conflict("This file was sent with a message."));
  remove_files(store_.delete_upload(u->id));
  return ok();
}

void MessageService::remove_files(const std::vector<std::string>& file_ids) {
  for (const auto& id : file_ids) files_.remove(id);
}

// ---- GIFs ------------------------------------------------------------------------------------

json MessageService::gifs(Call& call) {
  int offset = 0;
  if (auto o = call.query("offset")) {
    // The whole value must parse. For example, "12x" or "-1" is refused.
    auto [end, ec] = std::from_chars(o->data(), o->data() + o->size(), offset);
    if (ec != std::errc{} || end != o->data() + o->size() || offset < 0) {
      refuse(rules::bad_request("offset must be a whole number."));
    }
  }
  auto q = call.query("q").value_or("");
  // The length counts UTF-16 units, with a limit of 100.
  if (rules::utf16_length(q) > 100) refuse(rules::bad_request("Search for up to 100 characters."));
  // The base ends in a slash. search appends each id with ".gif" or "-preview.gif".
  return gifs_.search(q, offset, config_.base_url() + "/gifs/v1/media/");
}

http::Response MessageService::gif_file(http::RequestContext& ctx) {
  // Open to anyone, outside the chat scope, so not a chat call; its miss reads like one.
  auto bytes = GifCatalogue::file(ctx.params.at("name"));
  if (!bytes) {
    return http::error_response(http::ErrorStyle::Function, bhttp::status::not_found, kRefusalCode,
                                "No such GIF.");
  }
  http::Response res{bhttp::status::ok, 11};
  res.body().assign(bytes->data(), bytes->size());
  res.set(bhttp::field::content_type, "image/gif");
  // Caches may keep the file for a day (86,400 seconds).
  res.set(bhttp::field::cache_control, "public, max-age=86400");
  res.set("X-Content-Type-Options", "nosniff");
  res.prepare_payload();
  return res;
}

// ---- scheduled messages ----------------------------------------------------------------------

json MessageService::list_scheduled(Call& call) {
  auto channel = readable_channel(call);
  return {{"scheduled", store_.scheduled(channel.id, call.caller())}};
}

json MessageService::create_scheduled(Call& call) {
  const json& b = call.body();
  auto channel = readable_channel(call);
  if (!b.contains("body") || !b["body"].is_string())
    refuse(rules::bad_request("body must be a text."));
  const auto text = b["body"].get<std::string>();
  // Scheduled messages carry no attachments, so the body is checked with a count of 0.
  require(rules::check_message_body(rules::parse_emphasis(text).body, 0));
  auto mentions = accept(rules::check_ids(b.value("mentionUserIds", json()), "mentionUserIds"));
  require(rules::check_mentions(mentions, [&](const std::string& u) {
    return store_.role(channel.space_id, u).has_value();
  }));
  auto send_at_text = optional_text(b, "sendAt");
  std::optional<std::int64_t> send_at;
  // A value that isn't text, or a time that doesn't parse, leaves send_at empty and is refused.
  if (send_at_text && *send_at_text) send_at = parse_iso(send_at_text->value());
  if (!send_at) refuse(rules::bad_request("sendAt must be an ISO time."));
  const auto now = now_ms();
  if (*send_at <= now) refuse(rules::bad_request("Pick a time in the future."));
  // 366 days is 31,622,400,000 ms, which needs 64 bits.
  if (*send_at > now + std::int64_t{366} * 24 * 3600 * 1000) {
    refuse(rules::bad_request("Messages can be scheduled up to a year ahead."));
  }
  auto parent = accept(optional_id(b, "parentId"));
  // A reply must name a thread root in this same channel.
  if (parent) {
    auto root = store_.message(*parent);
    if (root.is_null() || root["channel_id"] != channel.id) {
      refuse(rules::not_found("That thread isn't in this channel."));
    }
    if (!root["parent_id"].is_null()) {
      refuse(rules::bad_request("Replies go to the thread's first message."));
    }
  }
  // The send time is stored as format_iso writes it.
  ScheduledRecord r{random_uuid(),   channel.id, call.caller(), text,    format_iso(*send_at),
                    format_iso(now), parent,     std::nullopt,  mentions};
  auto stored = store_.schedule(r);
  if (on_scheduled_) on_scheduled_();
  return {{"scheduled", stored}};
}

json MessageService::delete_scheduled(Call& call) {
  auto gone = rules::not_found("That scheduled message is gone.");
  const auto& id = call.param("scheduledId", gone);
  // Someone else's scheduled message reads as gone.
  auto owner = store_.scheduled_owner(id);
  if (!owner || *owner != call.caller()) refuse(gone);
  store_.unschedule(id);
  return ok();
}

void MessageService::deliver_due(std::int64_t now) {
  // The messages due at or before `now`, as the store selects them.
  for (const auto& s : store_.due(format_iso(now))) {
    auto channel = store_.channel(s.channel_id, s.user_id);
    if (!channel) continue;  // the channel went, and its scheduled messages with it
    // A sender who lost access gets a failure recorded on the scheduled message instead of a send.
    if (!channel->readable || !channel->role) {
      store_.fail_scheduled(s.id, "You're no longer in this channel.");
      continue;
    }
    // People who left the space since are no longer mentioned.
    std::vector<std::string> mentions;
    // Mentions are checked again at send time.
    for (const auto& u : s.mention_ids) {
      if (store_.role(channel->space_id, u)) mentions.push_back(u);
    }
    auto split = rules::parse_emphasis(s.body);
    auto place = s.parent_id ? rules::Place::Thread : rules::Place::Channel;
    auto emphasis = rules::emphasis_name(rules::stored_emphasis(split.emphasis, place));
    // The scheduled id is the client id, so even a repeated delivery stores one message.
    NewMessage m{s.channel_id,
                 s.user_id,
                 std::string(split.body),
                 emphasis ? std::optional<std::string>(*emphasis) : std::nullopt,
                 s.parent_id,
                 "scheduled:" + s.id,
                 mentions,
                 {},
                 format_iso(std::max(now, now_ms()))};
    auto outcome = store_.deliver(s, m);
    // The store's refusal text is recorded on the scheduled message.
    if (!outcome) {
      store_.fail_scheduled(s.id, outcome.refusal().error);
      continue;
    }
    // Background delivery has no call, so the events go to the publisher directly.
    if (outcome->created) announce(*outcome, *channel, publish_now());
  }
}

void MessageService::send_digests(std::int64_t now) {
  // Digests cover the last 24 hours, 86,400,000 ms before `now`.
  for (const auto& e : store_.take_digests(format_iso(now), format_iso(now - 86400000))) {
    // A failed write must not end the background sender that calls this.
    try {
      write_outbox(config_, e.to, e.subject, e.body);
    } catch (const std::exception&) {
    }
  }
}

// ---- notifications ---------------------------------------------------------------------------

json MessageService::notifications(Call& call) {
  std::optional<std::pair<std::string, std::string>> cursor;
  if (auto c = call.query("cursor")) {
    std::string raw;
    json parsed;
    // The cursor is base64url of a two-string JSON array. A failed decode leaves parsed null and
    // is refused.
    if (base64url_decode(*c, raw)) parsed = parse_json(raw);
    if (!parsed.is_array() || parsed.size() != 2 || !parsed[0].is_string() ||
        !parsed[1].is_string()) {
      refuse(rules::bad_request("That cursor isn't valid."));
    }
    cursor = std::pair{parsed[0].get<std::string>(), parsed[1].get<std::string>()};
  }
  std::optional<std::pair<std::string, std::string>> next;
  auto items = store_.notifications(call.caller(), cursor, kInboxPage, next);
  return {
      {"notifications", items},
      {"nextCursor", next ? json(base64url_encode(json::array({next->first, next->second}).dump()))
                          : json(nullptr)},
      {"unreadCount", store_.unread_notifications(call.caller())}};
}

json MessageService::read_notifications(Call& call) {
  const json& b = call.body();
  // Only a JSON true counts. The text "true" does not.
  bool all = b.value("all", json()) == json(true);
  auto ids = accept(rules::check_ids(b.value("ids", json()), "ids"));
  // Either all or a non-empty ids list is required.
  if (!all && ids.empty()) refuse(rules::bad_request("Send ids or all."));
  store_.read_notifications(call.caller(), ids, all, format_iso(now_ms()));
  announce_unread(call);
  return ok();
}

void MessageService::announce_unread(Call& call) {
  // The person's other windows learn the new count, so every bell agrees with the inbox.
  call.broadcast("user:" + call.caller(), "notification.read",
                 {{"unreadCount", store_.unread_notifications(call.caller())}});
}

}  // namespace banterly::chat::messages
