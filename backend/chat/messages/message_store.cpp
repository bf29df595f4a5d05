/*
 * Stores and reads chat messages, reactions, banners, attachments, scheduled messages and
 * notifications, each method taking a reader or writer connection lease from the pool. Sends go
 * through `sends_`, a group runner that holds one writer transaction for several sends. Each send
 * gets its own savepoint, and a hook run on that connection flushes the search-index queue once
 * enough sends have piled up. `send_locked` is the shared path for normal and scheduled sends and
 * fills a `SendOutcome` with the stored message, the people notified, those added to the channel
 * and the e-mails to write. Methods ending in `_locked` run on a connection the caller already
 * holds, so they can join its transaction. Message JSON keeps one shape whether built from a row
 * or from a fresh insert.
 */
#include "chat/messages/message_store.hpp"

#include <algorithm>

#include "backend/db/message_sql.hpp"
#include "backend/db/read_access.hpp"
#include "backend/util/crypto.hpp"
#include "chat/rules/attachment_rules.hpp"
#include "chat/rules/channel_rules.hpp"
#include "chat/rules/message_rules.hpp"
#include "chat/service/access.hpp"

namespace banterly::chat::messages {

using db::opt;
using db::Statement;
using db::Transaction;
using db::Value;
using nlohmann::json;

namespace {

// Column order here fixes the indices `message_locked` reads: 0 is id, 8 is the recent reply ids
// and 12 is the client id.
constexpr std::string_view kMessageColumns =
    "id, channel_id, user_id, body, emphasis, parent_id, reply_count, last_reply_at, "
    "recent_reply_user_ids, created_at, edited_at, deleted_at, client_id";

// Column order here fixes the indices `attachment_row` reads, so both must change together.
constexpr std::string_view kAttachmentColumns =
    "id, message_id, channel_id, filename, content_type, size, width, height, "
    "thumbnail_content_type, thumbnail_size, created_at";

// Turns a nullable column into JSON null or its text. `int_or_null` below does the same for
// integers.
json text_or_null(const Statement& s, int col) {
  return s.is_null(col) ? json(nullptr) : json(s.text(col));
}
json int_or_null(const Statement& s, int col) {
  return s.is_null(col) ? json(nullptr) : json(s.integer(col));
}

// Expects a statement selected with `kAttachmentColumns`. The message id is nullable because an
// upload exists before it is attached to a message.
json attachment_row(const Statement& s) {
  return {{"id", s.text(0)},
          {"message_id", text_or_null(s, 1)},
          {"channel_id", s.text(2)},
          {"filename", s.text(3)},
          {"content_type", s.text(4)},
          {"size", s.integer(5)},
          {"width", int_or_null(s, 6)},
          {"height", int_or_null(s, 7)},
          {"thumbnail_content_type", text_or_null(s, 8)},
          {"thumbnail_size", int_or_null(s, 9)},
          {"created_at", s.text(10)}};
}

// A message as `message_locked` reads it right after its insert: no replies, edits, reactions or
// files yet.
json new_message_json(const NewMessage& m, const std::string& id) {
  // Optional fields of the new message become JSON null when absent, matching what
  // `message_locked` gives for NULL columns.
  auto text = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", id},
          {"channel_id", m.channel_id},
          {"user_id", m.user_id},
          {"body", m.body},
          {"emphasis", text(m.emphasis)},
          {"parent_id", text(m.parent_id)},
          {"reply_count", 0},
          {"last_reply_at", nullptr},
          {"recent_reply_user_ids", nullptr},
          {"created_at", m.created_at},
          {"edited_at", nullptr},
          {"deleted_at", nullptr},
          {"client_id", text(m.client_id)},
          {"message_reaction", json::array()},
          {"message_attachment", json::array()}};
}

// The stored body of a scheduled message still carries its emphasis prefix. It is split here so
// the client gets the plain body and the emphasis name separately. Which emphasis is kept depends
// on whether the message goes to a thread or to the channel.
json scheduled_json(const ScheduledRecord& s) {
  // `split.body` is turned into a `std::string` below when the JSON is built, so the view it holds
  // only needs to live until then.
  auto split = rules::parse_emphasis(s.body);
  auto place = s.parent_id ? rules::Place::Thread : rules::Place::Channel;
  auto name = rules::emphasis_name(rules::stored_emphasis(split.emphasis, place));
  return {{"id", s.id},
          {"channel_id", s.channel_id},
          {"parent_id", s.parent_id ? json(*s.parent_id) : json(nullptr)},
          {"in_thread", s.parent_id.has_value()},
          {"body", std::string(split.body)},
          {"emphasis", name ? json(std::string(*name)) : json(nullptr)},
          {"send_at", s.send_at},
          {"failed_reason", s.failed_reason ? json(*s.failed_reason) : json(nullptr)},
          {"created_at", s.created_at}};
}

// Column order here fixes the indices `scheduled_row` reads. Column 8 is the JSON text of the
// mention ids.
constexpr std::string_view kScheduledColumns =
    "id, channel_id, user_id, body, send_at, created_at, parent_id, failed_reason, "
    "mention_user_ids";

// The last field is left empty here and filled from the parsed mention list below.
ScheduledRecord scheduled_row(const Statement& s) {
  ScheduledRecord r{s.text(0), s.text(1),     s.text(2),     s.text(3), s.text(4),
                    s.text(5), s.opt_text(6), s.opt_text(7), {}};
  // Parsed without exceptions. A malformed value, a non-array or any non-string entry is skipped,
  // so the record may end up with fewer mention ids or none.
  auto ids = json::parse(s.text(8), nullptr, false);
  if (ids.is_array()) {
    for (const auto& id : ids) {
      if (id.is_string()) r.mention_ids.push_back(id.get<std::string>());
    }
  }
  return r;
}

}  // namespace

// The hook given to `sends_` runs on the group's connection with access to `queued_`, which
// `send_locked` increases once per new row.
MessageStore::MessageStore(db::Pool& pool)
    : pool_(pool), sends_(pool, [this](db::Database& conn) {
        // New messages wait for the search index in a queue; every so many sends one commit
        // indexes them all (a search indexes what waits first).
        if (queued_ >= kIndexEvery) {
          // With `kIndexEvery` sends queued, the next hook run indexes the whole queue in one go
          // and the counter starts again from zero.
          db::index_queued_messages(conn);
          queued_ = 0;
        }
      }) {}

// Returns nullopt only when the channel does not exist. Otherwise the facts include the caller's
// space role, channel membership and whether `rules::can_read_channel` lets them read it.
std::optional<ChannelFacts> MessageStore::channel(const std::string& channel_id,
                                                  const std::string& user_id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare(R"sql(
    SELECT c.id, c.space_id, c.kind, c.created_by, c.name, sm.role,
           EXISTS (SELECT 1 FROM channel_member cm WHERE cm.channel_id = c.id AND cm.user_id = ?2),
           h.id, h.visibility,
           EXISTS (SELECT 1 FROM hub_member hm WHERE hm.hub_id = h.id AND hm.user_id = ?2)
    FROM channel c
    LEFT JOIN space_member sm ON sm.space_id = c.space_id AND sm.user_id = ?2
    LEFT JOIN hub h ON h.id = c.hub_id
    WHERE c.id = ?1)sql");
  s.bind_all({channel_id, user_id});
  if (!s.step()) return std::nullopt;
  // `readable` starts false and is set once the rules have been applied below. The role and name
  // may be absent because of the left join and a nameless channel.
  ChannelFacts f{s.text(0),     s.text(1),     s.text(2),         s.text(3),
                 s.opt_text(4), s.opt_text(5), s.integer(6) != 0, false};
  rules::ChannelView view;
  view.kind = rules::parse_channel_kind(f.kind);
  view.membership = f.channel_member ? rules::Membership::Member : rules::Membership::NotMember;
  // A channel without a hub leaves `view.hub` unset. A hub visibility that cannot be parsed is
  // treated as private.
  if (!s.is_null(7)) {
    view.hub = rules::HubView{
        rules::parse_visibility(s.text(8)).value_or(rules::Visibility::Private),
        s.integer(9) != 0 ? rules::Membership::Member : rules::Membership::NotMember};
  }
  // When the caller has no space membership the role stays empty, and the rules decide reading
  // from channel and hub facts alone.
  std::optional<rules::Role> role;
  if (f.role) role = rules::parse_role(*f.role);
  f.readable = rules::can_read_channel(role, view);
  return f;
}

// Returns the caller's role text in the space, or nullopt when they are not a member.
std::optional<std::string> MessageStore::role(const std::string& space_id,
                                              const std::string& user_id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare("SELECT role FROM space_member WHERE space_id = ?1 AND user_id = ?2");
  s.bind_all({space_id, user_id});
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

// False both for a missing channel and for one the user may not read.
bool MessageStore::can_read(const std::string& channel_id, const std::string& user_id) {
  auto f = channel(channel_id, user_id);
  return f && f->readable;
}

// Uncached list of user ids that may read the channel, sorted by id. The cached overload below
// also takes the space id.
std::vector<std::string> MessageStore::readers(const std::string& channel_id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare(db::channel_readers_sql() + " ORDER BY sm.user_id");
  s.bind_all({channel_id});
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

// Results are cached per channel and reused while the access version and the space id are
// unchanged. The shared pointer lets callers keep a list after it has been evicted.
std::shared_ptr<const MessageStore::Readers> MessageStore::readers(const std::string& channel_id,
                                                                   const std::string& space_id) {
  // A channel's readers change only with the access version, which moves in the transaction of
  // every change that decides reading; readers read at one version hold until it moves.
  constexpr std::size_t kKeptChannels = 4096;
  auto lease = pool_.reader();
  auto& conn = *lease;
  // Stays -1 if `access_version` has no row. That value then only matches a cache entry that was
  // also stored at -1.
  std::int64_t now = -1;
  {
    auto v = conn.prepare("SELECT n FROM access_version");
    if (v.step()) now = v.integer(0);
  }
  {
    std::lock_guard lock(readers_mutex_);
    auto it = readers_.find(channel_id);
    // A space id that differs from the cached one counts as a miss, even at the same version.
    if (it != readers_.end() && it->second.access_version == now &&
        it->second.space_id == space_id) {
      return it->second.readers;
    }
  }
  // The readers, each row with the size of the space and the version they were read at (one
  // statement, so one snapshot).
  auto s = conn.prepare(
      "SELECT r.user_id, (SELECT count(*) FROM space_member a WHERE a.space_id = ?2), "
      "(SELECT n FROM access_version) FROM (" +
      db::channel_readers_sql() + ") r ORDER BY r.user_id");
  s.bind_all({channel_id, space_id});
  auto out = std::make_shared<Readers>();
  // These keep -1 when the channel has no readers. In that case nothing is cached and
  // `whole_space` comes out false.
  std::int64_t members = -1, version = -1;
  while (s.step()) {
    out->ids.push_back(s.text(0));
    members = s.integer(1);
    version = s.integer(2);
  }
  // True when every space member reads the channel. Example: 12 readers in a 12-member space gives
  // true; 11 gives false.
  out->whole_space = static_cast<std::int64_t>(out->ids.size()) == members;
  // Stored under the version taken from the same statement as the readers, not the one read above,
  // so the entry never pairs readers with a newer version.
  if (version >= 0) {
    std::lock_guard lock(readers_mutex_);
    // The cache is bounded by dropping every entry at once when it reaches 4096 channels, not by
    // evicting single entries.
    if (readers_.size() >= kKeptChannels) readers_.clear();
    readers_[channel_id] = {version, space_id, out};
  }
  return out;
}

// Returns JSON null when no message has this id. Deleted messages are still returned, with their
// `deleted_at` set.
json MessageStore::message(const std::string& id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  return message_locked(conn, id);
}

// Builds the full message: its row, its reactions in the order they were added, and its
// attachments.
json MessageStore::message_locked(db::Database& conn, const std::string& id) {
  auto s = conn.prepare("SELECT " + std::string(kMessageColumns) + " FROM message WHERE id = ?1");
  s.bind_all({id});
  if (!s.step()) return nullptr;
  json recent = nullptr;
  // The recent reply ids are stored as JSON text. Unparseable text becomes null, not an error.
  if (!s.is_null(8)) {
    recent = json::parse(s.text(8), nullptr, false);
    if (recent.is_discarded()) recent = nullptr;
  }
  json m = {{"id", s.text(0)},
            {"channel_id", s.text(1)},
            {"user_id", s.text(2)},
            {"body", s.text(3)},
            {"emphasis", text_or_null(s, 4)},
            {"parent_id", text_or_null(s, 5)},
            {"reply_count", s.integer(6)},
            {"last_reply_at", text_or_null(s, 7)},
            {"recent_reply_user_ids", recent},
            {"created_at", s.text(9)},
            {"edited_at", text_or_null(s, 10)},
            {"deleted_at", text_or_null(s, 11)},
            {"client_id", text_or_null(s, 12)},
            {"message_reaction", json::array()},
            {"message_attachment", json::array()}};
  // Ties in `created_at` fall back to rowid, which keeps reactions in insert order.
  auto r = conn.prepare(
      "SELECT emoji, user_id FROM message_reaction WHERE message_id = ?1 "
      "ORDER BY created_at, rowid");
  r.bind_all({id});
  while (r.step()) m["message_reaction"].push_back({{"emoji", r.text(0)}, {"user_id", r.text(1)}});
  m["message_attachment"] = attachments_locked(conn, id);
  return m;
}

// Always returns an array, which is empty when the message has no files.
json MessageStore::attachments_locked(db::Database& conn, const std::string& message_id) {
  auto out = json::array();
  auto a =
      conn.prepare("SELECT " + std::string(kAttachmentColumns) +
                   " FROM message_attachment WHERE message_id = ?1 ORDER BY created_at, rowid");
  a.bind_all({message_id});
  while (a.step()) out.push_back(attachment_row(a));
  return out;
}

// Only returns once the group transaction holding this send has committed, so the outcome
// describes committed data.
rules::Checked<SendOutcome> MessageStore::send(const NewMessage& m) {
  // Each send is its own savepoint, so one refused send undoes only itself; the answer waits for
  // the commit of the transaction that holds it.
  std::optional<rules::Checked<SendOutcome>> out;
  // The lambda's bool tells the runner whether to keep this send's savepoint. A refused send is
  // rolled back on its own while the other sends in the group stay.
  sends_.run([&](db::Database& conn) {
    out.emplace(send_locked(conn, m));
    // `Checked` converts to true only for a successful outcome.
    return static_cast<bool>(*out);
  });
  return std::move(*out);
}

// Runs on a connection already inside a transaction or savepoint, either the send group or
// `deliver`. Any refusal returned here relies on the caller rolling back the writes made before
// it.
rules::Checked<SendOutcome> MessageStore::send_locked(db::Database& conn, const NewMessage& m) {
  SendOutcome out;
  // Looks up an earlier message by the same author with the same client id. Without a client id a
  // send is never treated as a retry.
  auto find_existing = [&]() -> std::optional<std::pair<std::string, std::string>> {
    if (!m.client_id) return std::nullopt;
    auto s =
        conn.prepare("SELECT id, channel_id FROM message WHERE user_id = ?1 AND client_id = ?2");
    s.bind_all({m.user_id, *m.client_id});
    if (!s.step()) return std::nullopt;
    return std::pair{s.text(0), s.text(1)};
  };
  // A retry of a stored message gets that message back, but only in its own channel (which the
  // caller was found to read): the client id must not fetch a message from anywhere else.
  auto repeat =
      [&](const std::pair<std::string, std::string>& existing) -> rules::Checked<SendOutcome> {
    if (existing.second != m.channel_id) {
      return rules::conflict("This clientId was already used for another message.");
    }
    out.message = message_locked(conn, existing.first);
    return out;
  };
  // A retry returns before any checks or writes, so it never creates a second row, notification or
  // e-mail. `created` stays false in that case.
  if (auto existing = find_existing()) return repeat(*existing);
  auto ch = conn.prepare("SELECT space_id, kind, name FROM channel WHERE id = ?1");
  ch.bind_all({m.channel_id});
  if (!ch.step()) return rules::not_found("This channel no longer exists.");
  out.space_id = ch.text(0);
  const std::string kind = ch.text(1);
  const auto channel_name = ch.opt_text(2);

  // Replies must target a live, top-level message in the same channel. A missing parent and a
  // parent in another channel get the same answer.
  if (m.parent_id) {
    auto p = conn.prepare("SELECT channel_id, parent_id, deleted_at FROM message WHERE id = ?1");
    p.bind_all({*m.parent_id});
    if (!p.step() || p.text(0) != m.channel_id) {
      return rules::not_found("That thread isn't in this channel.");
    }
    // A message that has a parent is itself a reply and cannot hold replies.
    if (!p.is_null(1)) return rules::bad_request("Replies go to the thread's first message.");
    if (!p.is_null(2)) return rules::conflict("This message was deleted.");
  }

  // The conflict clause catches a concurrent send with the same client id that landed between the
  // lookup above and this insert.
  auto ins = conn.prepare(
      "INSERT INTO message (id, channel_id, user_id, body, emphasis, parent_id, created_at, "
      "client_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
      "ON CONFLICT (user_id, client_id) DO NOTHING");
  const auto id = random_uuid();
  ins.bind_all({id, m.channel_id, m.user_id, m.body, opt(m.emphasis), opt(m.parent_id),
                m.created_at, opt(m.client_id)});
  ins.run();
  // No row was inserted, so another send stored this client id first. The answer is built from
  // that stored message, and a different channel is refused as a conflict.
  if (conn.changes() == 0) {
    // The unique (author, client id) pair is the final word on duplicates.
    return repeat(*find_existing());
  }
  out.created = true;
  // Counts toward the next search-index flush in the constructor's hook.
  ++queued_;

  // Claims each attachment only if it was uploaded by the sender, to this channel, and is not yet
  // attached. An update that touches anything other than exactly one row refuses the whole send.
  for (const auto& a : m.attachment_ids) {
    conn.prepare(
            "UPDATE message_attachment SET message_id = ?1 WHERE id = ?2 AND uploader_id = ?3 "
            "AND channel_id = ?4 AND message_id IS NULL")
        .bind_all({id, a, m.user_id, m.channel_id})
        .run();
    if (conn.changes() != 1) {
      return rules::bad_request("A file of this message is gone. Remove it and attach it again.");
    }
  }

  std::vector<std::string> mentioned;
  // Every mention must be a space member, and the first outsider refuses the send. Duplicate ids
  // are absorbed by the insert's conflict clause.
  for (const auto& u : m.mention_ids) {
    auto r = conn.prepare("SELECT 1 FROM space_member WHERE space_id = ?1 AND user_id = ?2");
    r.bind_all({out.space_id, u});
    if (!r.step()) return rules::bad_request("You can only mention people in this space.");
    conn.prepare("INSERT INTO mention (message_id, user_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
        .bind_all({id, u})
        .run();
    // Self-mentions are stored but give no mention count, notification or channel addition.
    if (u == m.user_id) continue;
    mentioned.push_back(u);
    // Mentioned outsiders of a private channel are added to it ("Add and send"), under the same
    // rule as any other addition: someone who can't see its hub is mentioned and gets nothing.
    if (kind == "private" && add_channel_member(conn, m.channel_id, u, m.created_at)) {
      out.added_to_channel.push_back(u);
    }
  }

  // A reply updates its thread root's reply facts through the db helper.
  if (m.parent_id) db::update_thread_root(conn, *m.parent_id);
  db::touch_channel(conn, m.channel_id, m.created_at);
  // Sending with banner emphasis makes this message the channel's banner in place of any earlier
  // one.
  if (m.emphasis == "banner") {
    conn.prepare("UPDATE channel SET banner_message_id = ?2 WHERE id = ?1")
        .bind_all({m.channel_id, id})
        .run();
    out.banner_changed = true;
  }
  // Unread counts: top-level messages for every other member, mentions always; a hidden direct
  // conversation comes back with a new message.
  conn.prepare(
          "UPDATE channel_member SET "
          "unread_count = unread_count + CASE WHEN CAST(?3 AS TEXT) IS NULL THEN 1 ELSE 0 END, "
          "hidden = CASE WHEN ?4 = 'dm' THEN 0 ELSE hidden END "
          "WHERE channel_id = ?1 AND user_id <> ?2")
      .bind_all({m.channel_id, m.user_id, opt(m.parent_id), kind})
      .run();
  // Mention counts go up only for channel members, because the update matches nothing for a
  // non-member.
  for (const auto& u : mentioned) {
    conn.prepare(
            "UPDATE channel_member SET mention_count = mention_count + 1 "
            "WHERE channel_id = ?1 AND user_id = ?2")
        .bind_all({m.channel_id, u})
        .run();
  }

  // Notifications: a mention for each mentioned reader, a direct message for the other people of
  // a conversation; none for people who muted the channel or cannot read it.
  std::vector<Notified> recipients;
  // Mentioned people are notified first. A DM member who is also mentioned gets one mention
  // notification and no separate DM one.
  for (const auto& u : mentioned) recipients.push_back({u, "mention"});
  if (kind == "dm") {
    auto s =
        conn.prepare("SELECT user_id FROM channel_member WHERE channel_id = ?1 AND user_id <> ?2");
    s.bind_all({m.channel_id, m.user_id});
    while (s.step()) {
      auto u = s.text(0);
      if (std::find(mentioned.begin(), mentioned.end(), u) == mentioned.end()) {
        recipients.push_back({u, "dm"});
      }
    }
  }
  // Fetched lazily, at most once per send, and only when someone wants an e-mail.
  std::optional<std::string> author_name;
  for (const auto& r : recipients) {
    auto check = conn.prepare(
        "SELECT (SELECT notify_level FROM channel_member WHERE channel_id = ?2 AND user_id = ?1), "
        "?2 IN (" +
        db::readable_channels_sql() +
        "), u.email, coalesce(p.email_mentions, 1), coalesce(p.email_dms, 1) "
        "FROM app_user u LEFT JOIN preference p ON p.user_id = u.id WHERE u.id = ?1");
    check.bind_all({r.user_id, m.channel_id});
    // No row means the recipient account is missing. Column 1 is 0 when they cannot read the
    // channel. Both cases skip the notification.
    if (!check.step() || check.integer(1) == 0) continue;
    // A recipient with no channel membership row has a NULL level, so they are not skipped here.
    if (check.opt_text(0) == "none") continue;
    conn.prepare(
            "INSERT INTO notification (id, user_id, kind, space_id, channel_id, message_id, "
            "actor_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind_all({random_uuid(), r.user_id, r.kind, out.space_id, m.channel_id, id, m.user_id,
                   m.created_at})
        .run();
    out.notified.push_back(r);
    // E-mail preferences default to on when the person has no preference row, through the coalesce
    // to 1.
    bool wants = r.kind == "mention" ? check.integer(3) != 0 : check.integer(4) != 0;
    if (wants) {
      // If the author row is missing, e-mails name the author "Someone".
      if (!author_name) {
        auto author = conn.prepare("SELECT coalesce(full_name, email) FROM app_user WHERE id = ?1");
        author.bind_all({m.user_id});
        author_name = author.step() ? author.text(0) : "Someone";
      }
      // Example: "Ada mentioned you in #design", "Ada mentioned you in a conversation" for a DM,
      // or "Ada sent you a message" for a DM notification.
      std::string subject =
          r.kind == "mention"
              ? *author_name + " mentioned you in " +
                    (kind == "dm" ? std::string("a conversation") : "#" + channel_name.value_or(""))
              : *author_name + " sent you a message";
      out.emails.push_back(
          {check.text(2), subject,
           *author_name + " wrote:\r\n\r\n" + m.body + "\r\n\r\nOpen Banterly to reply.\r\n"});
    }
  }

  // The new row is exactly what was inserted, so the answer is built from it rather than read
  // back: the writer is held by every send of the group meanwhile.
  out.message = new_message_json(m, id);
  // Attachments are read back because their rows were written by upload, not by this send.
  if (!m.attachment_ids.empty()) out.message["message_attachment"] = attachments_locked(conn, id);
  // For a reply, the refreshed thread root is returned so callers can broadcast its new reply
  // count.
  if (m.parent_id) out.root = message_locked(conn, *m.parent_id);
  return out;
}

// Replaces the body and the whole mention list at once. Mention ids are not checked against the
// space here, and the returned message is read after the commit.
json MessageStore::edit(const std::string& id, const std::string& body,
                        const std::vector<std::string>& mention_ids, const std::string& at) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  Transaction tx(conn);
  conn.prepare("UPDATE message SET body = ?2, edited_at = ?3 WHERE id = ?1")
      .bind_all({id, body, at})
      .run();
  // Earlier mentions are removed first, so a name taken out of the body stops being a mention.
  conn.prepare("DELETE FROM mention WHERE message_id = ?1").bind_all({id}).run();
  for (const auto& u : mention_ids) {
    conn.prepare("INSERT INTO mention (message_id, user_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
        .bind_all({id, u})
        .run();
  }
  tx.commit();
  return message_locked(conn, id);
}

// Soft-deletes the message: its row stays with an empty body and a `deleted_at` time. Attachments,
// their stored-file rows and reactions are removed. Returns the stored file ids so the caller can
// delete the bytes, and sets `was_banner` when the message was a banner.
std::vector<std::string> MessageStore::remove(const std::string& id, const std::string& at,
                                              bool& was_banner) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  Transaction tx(conn);
  // Each attachment gives its file id and, when present, its thumbnail id. `freed` adds up both
  // sizes so the space gets back what the upload counted.
  std::vector<std::string> files;
  std::int64_t freed = 0;
  auto a = conn.prepare(
      "SELECT file_id, thumbnail_file_id, size + coalesce(thumbnail_size, 0) "
      "FROM message_attachment WHERE message_id = ?1");
  a.bind_all({id});
  while (a.step()) {
    files.push_back(a.text(0));
    if (!a.is_null(1)) files.push_back(a.text(1));
    freed += a.integer(2);
  }
  // Space storage never drops below zero. Example: 100 bytes used and 150 freed leaves 0, not -50.
  conn.prepare(
          "UPDATE space SET storage_bytes = "
          "CASE WHEN storage_bytes > ?2 THEN storage_bytes - ?2 ELSE 0 END WHERE id = "
          "(SELECT c.space_id FROM message m JOIN channel c ON c.id = m.channel_id WHERE m.id = "
          "?1)")
      .bind_all({id, freed})
      .run();
  // Attachment rows go before the stored-file rows they refer to.
  conn.prepare("DELETE FROM message_attachment WHERE message_id = ?1").bind_all({id}).run();
  for (const auto& f : files) {
    conn.prepare("DELETE FROM stored_file WHERE id = ?1").bind_all({f}).run();
  }
  conn.prepare("DELETE FROM message_reaction WHERE message_id = ?1").bind_all({id}).run();
  // The body is cleared so deleted text no longer shows in message reads or notification previews.
  conn.prepare("UPDATE message SET body = '', deleted_at = ?2 WHERE id = ?1")
      .bind_all({id, at})
      .run();
  // The banner is cleared in whichever channel points at this message.
  conn.prepare("UPDATE channel SET banner_message_id = NULL WHERE banner_message_id = ?1")
      .bind_all({id})
      .run();
  // Must be read right after the banner update, because `changes()` only reports the most recent
  // statement.
  was_banner = conn.changes() > 0;
  tx.commit();
  return files;
}

// Returns false, before writing anything, when the given message is not in the channel. Without a
// message id it reads up to `at`.
bool MessageStore::mark_read(const std::string& channel_id, const std::string& user_id,
                             const std::optional<std::string>& message_id, const std::string& at) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  std::string upto = at;
  // The later of `at` and the message's time becomes the cut-off for notifications. The timestamps
  // are compared as text.
  if (message_id) {
    auto s = conn.prepare("SELECT created_at FROM message WHERE id = ?1 AND channel_id = ?2");
    s.bind_all({*message_id, channel_id});
    if (!s.step()) return false;
    upto = std::max(upto, s.text(0));
  }
  // The membership reset and the notification update commit together, so the unread counts and the
  // inbox agree.
  Transaction tx(conn);
  conn.prepare(
          "UPDATE channel_member SET last_read_at = ?3, last_read_message_id = ?4, "
          "unread_count = 0, mention_count = 0 WHERE channel_id = ?1 AND user_id = ?2")
      .bind_all({channel_id, user_id, at, opt(message_id)})
      .run();
  // Reading a channel also reads its notifications, so the inbox count follows.
  conn.prepare(
          "UPDATE notification SET read_at = ?4 WHERE user_id = ?2 AND channel_id = ?1 "
          "AND read_at IS NULL AND created_at <= ?3")
      .bind_all({channel_id, user_id, upto, at})
      .run();
  tx.commit();
  return true;
}

// Flips one user's reaction: returns false when it was removed and true when it was added. The
// same emoji by other users is not affected.
bool MessageStore::toggle_reaction(const std::string& message_id, const std::string& user_id,
                                   const std::string& emoji, const std::string& at) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  conn.prepare("DELETE FROM message_reaction WHERE message_id = ?1 AND user_id = ?2 AND emoji = ?3")
      .bind_all({message_id, user_id, emoji})
      .run();
  // A delete that removed a row means the reaction existed, so there is nothing to insert.
  if (conn.changes() > 0) return false;
  conn.prepare(
          "INSERT INTO message_reaction (message_id, user_id, emoji, created_at) "
          "VALUES (?1, ?2, ?3, ?4)")
      .bind_all({message_id, user_id, emoji, at})
      .run();
  return true;
}

// Returns the banner message, or null when the channel is missing or has no banner.
json MessageStore::banner(const std::string& channel_id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare("SELECT banner_message_id FROM channel WHERE id = ?1");
  s.bind_all({channel_id});
  if (!s.step() || s.is_null(0)) return nullptr;
  return message_locked(conn, s.text(0));
}

// True only when a banner was actually cleared, so callers can skip broadcasting when nothing
// changed.
bool MessageStore::clear_banner(const std::string& channel_id) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  conn.prepare(
          "UPDATE channel SET banner_message_id = NULL WHERE id = ?1 "
          "AND banner_message_id IS NOT NULL")
      .bind_all({channel_id})
      .run();
  return conn.changes() > 0;
}

// Lists live messages with files, or with any emphasis, newest first, one page at a time. `before`
// is the (created_at, id) of the last message already shown.
json MessageStore::panel(const std::string& channel_id, bool files,
                         const std::optional<std::pair<std::string, std::string>>& before,
                         int limit, bool& has_more) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  // Both filters are fixed strings picked by the flag, so nothing from the caller goes into the
  // SQL text.
  std::string which = files
                          ? "EXISTS (SELECT 1 FROM message_attachment a WHERE a.message_id = m.id)"
                          : "m.emphasis IS NOT NULL";
  auto s = conn.prepare(
      "SELECT m.id FROM message m WHERE m.channel_id = ?1 AND m.deleted_at IS NULL AND " + which +
      " AND (?2 IS NULL OR m.created_at < ?2 OR (m.created_at = ?2 AND m.id < ?3)) "
      "ORDER BY m.created_at DESC, m.id DESC LIMIT ?4");
  // One row beyond the limit is asked for so the next page can be detected without a count query.
  s.bind_all({channel_id, before ? Value{before->first} : Value{nullptr},
              before ? Value{before->second} : Value{nullptr}, std::int64_t{limit + 1}});
  std::vector<std::string> ids;
  while (s.step()) ids.push_back(s.text(0));
  // Example: limit 20 with 21 rows back sets `has_more` and drops the 21st row. With 20 or fewer
  // rows, all are returned and `has_more` is false.
  has_more = static_cast<int>(ids.size()) > limit;
  if (has_more) ids.pop_back();
  json out = json::array();
  for (const auto& id : ids) out.push_back(message_locked(conn, id));
  return out;
}

rules::Verdict MessageStore::insert_upload(const UploadRecord& u, std::int64_t thumbnail_size,
                                           std::optional<std::pair<int, int>> dimensions,
                                           const std::string& at) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  Transaction tx(conn);
  auto s = conn.prepare("SELECT storage_bytes FROM space WHERE id = ?1");
  s.bind_all({u.space_id});
  if (!s.step()) return rules::not_found("This space no longer exists.");
  // Only bytes that are recorded count, so that deleting gives back exactly what was taken.
  const auto total = u.size + (u.thumbnail_file_id ? thumbnail_size : 0);
  // The space's current bytes and this upload's bytes go to the storage rule. A refusal returns
  // before commit and before any row is written.
  if (auto v = rules::check_space_storage(static_cast<std::uint64_t>(s.integer(0)),
                                          static_cast<std::uint64_t>(total));
      !v) {
    return v;
  }
  // The counter grows in the same transaction as the attachment insert, so an upload and its bytes
  // are recorded together.
  conn.prepare("UPDATE space SET storage_bytes = storage_bytes + ?2 WHERE id = ?1")
      .bind_all({u.space_id, total})
      .run();
  db::AttachmentRecord row;
  row.id = u.id;
  row.channel_id = u.channel_id;
  row.uploader_id = u.uploader_id;
  row.filename = u.filename;
  row.content_type = u.content_type;
  row.size = u.size;
  if (dimensions) {
    row.width = dimensions->first;
    row.height = dimensions->second;
  }
  row.thumbnail_content_type = u.thumbnail_content_type;
  if (u.thumbnail_file_id) row.thumbnail_size = thumbnail_size;
  row.file_id = u.file_id;
  row.thumbnail_file_id = u.thumbnail_file_id;
  row.created_at = at;
  db::insert_attachment_row(conn, row);
  tx.commit();
  return rules::Verdict::allow();
}

// Looks up an upload with its space, the message it is attached to (if any), and whether that
// message was deleted. Returns nullopt for an unknown id.
std::optional<UploadRecord> MessageStore::upload(const std::string& id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare(
      "SELECT a.id, a.channel_id, a.uploader_id, a.content_type, a.filename, a.file_id, "
      "c.space_id, a.message_id, a.thumbnail_file_id, a.thumbnail_content_type, m.deleted_at, "
      "a.size FROM message_attachment a JOIN channel c ON c.id = a.channel_id "
      "LEFT JOIN message m ON m.id = a.message_id WHERE a.id = ?1");
  s.bind_all({id});
  if (!s.step()) return std::nullopt;
  return UploadRecord{s.text(0),     s.text(1),     s.text(2),      s.text(3),
                      s.text(4),     s.text(5),     s.text(6),      s.opt_text(7),
                      s.opt_text(8), s.opt_text(9), s.opt_text(10), s.integer(11)};
}

// Deletes only uploads not yet attached to a message, and returns the file ids to remove from the
// file store. Returns an empty list, without writing, when the id is unknown or already attached.
std::vector<std::string> MessageStore::delete_upload(const std::string& id) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  Transaction tx(conn);
  auto s = conn.prepare(
      "SELECT a.file_id, a.thumbnail_file_id, a.size + coalesce(a.thumbnail_size, 0), c.space_id "
      "FROM message_attachment a JOIN channel c ON c.id = a.channel_id "
      "WHERE a.id = ?1 AND a.message_id IS NULL");
  s.bind_all({id});
  // Attached files are removed only through message deletion.
  if (!s.step()) return {};
  std::vector<std::string> files = {s.text(0)};
  if (!s.is_null(1)) files.push_back(s.text(1));
  // Gives back the recorded upload and thumbnail bytes, clamped at zero like `remove`.
  conn.prepare(
          "UPDATE space SET storage_bytes = "
          "CASE WHEN storage_bytes > ?2 THEN storage_bytes - ?2 ELSE 0 END WHERE id = ?1")
      .bind_all({s.text(3), s.integer(2)})
      .run();
  conn.prepare("DELETE FROM message_attachment WHERE id = ?1").bind_all({id}).run();
  for (const auto& f : files) {
    conn.prepare("DELETE FROM stored_file WHERE id = ?1").bind_all({f}).run();
  }
  tx.commit();
  return files;
}

json MessageStore::attachment_json(const std::string& id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  return attachment_locked(conn, id);
}

// Returns null for an unknown id. The JSON shape matches attachments inside messages.
json MessageStore::attachment_locked(db::Database& conn, const std::string& id) {
  auto a = conn.prepare("SELECT " + std::string(kAttachmentColumns) +
                        " FROM message_attachment WHERE id = ?1");
  a.bind_all({id});
  if (!a.step()) return nullptr;
  return attachment_row(a);
}

// Returns only the caller's own scheduled messages in this channel, soonest first, with failed
// ones included.
json MessageStore::scheduled(const std::string& channel_id, const std::string& user_id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare("SELECT " + std::string(kScheduledColumns) +
                        " FROM scheduled_message WHERE channel_id = ?1 AND user_id = ?2 "
                        "ORDER BY send_at, created_at, id");
  s.bind_all({channel_id, user_id});
  json out = json::array();
  while (s.step()) out.push_back(scheduled_json(scheduled_row(s)));
  return out;
}

// The JSON is built from the record itself, not read back, so `failed_reason` comes out null for a
// new schedule.
json MessageStore::schedule(const ScheduledRecord& r) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  // Mention ids are stored as JSON array text, which `scheduled_row` reads back.
  json ids = r.mention_ids;
  conn.prepare(
          "INSERT INTO scheduled_message (id, channel_id, user_id, body, mention_user_ids, "
          "parent_id, send_at, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind_all({r.id, r.channel_id, r.user_id, r.body, ids.dump(), opt(r.parent_id), r.send_at,
                 r.created_at})
      .run();
  return scheduled_json(r);
}

// Returns the author of a scheduled message, or nullopt if it no longer exists.
std::optional<std::string> MessageStore::scheduled_owner(const std::string& id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare("SELECT user_id FROM scheduled_message WHERE id = ?1");
  s.bind_all({id});
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

// Deleting an unknown id does nothing and reports nothing.
void MessageStore::unschedule(const std::string& id) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  conn.prepare("DELETE FROM scheduled_message WHERE id = ?1").bind_all({id}).run();
}

// Messages that already failed stay out until removed, so they are never retried automatically.
// `now` is compared with `send_at` as text.
std::vector<ScheduledRecord> MessageStore::due(const std::string& now) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare("SELECT " + std::string(kScheduledColumns) +
                        " FROM scheduled_message WHERE send_at <= ?1 AND failed_reason IS NULL "
                        "ORDER BY send_at, created_at, id");
  s.bind_all({now});
  std::vector<ScheduledRecord> out;
  while (s.step()) out.push_back(scheduled_row(s));
  return out;
}

// The earliest pending send time, or nullopt when nothing is waiting.
std::optional<std::string> MessageStore::next_due() {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare("SELECT min(send_at) FROM scheduled_message WHERE failed_reason IS NULL");
  if (!s.step() || s.is_null(0)) return std::nullopt;
  return s.text(0);
}

// Marks a scheduled message as failed, which takes it out of `due` and `next_due` while keeping it
// listed with its reason.
void MessageStore::fail_scheduled(const std::string& id, const std::string& reason) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  conn.prepare("UPDATE scheduled_message SET failed_reason = ?2 WHERE id = ?1")
      .bind_all({id, reason})
      .run();
}

// Sends a scheduled message and deletes its schedule in one writer transaction, outside the send
// group, so either both happen or neither does.
rules::Checked<SendOutcome> MessageStore::deliver(const ScheduledRecord& s, const NewMessage& m) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  Transaction tx(conn);
  // Another process may be delivering it right now: on PostgreSQL its row is locked until that
  // commits, and skipped here, so one process sends it (and finds it gone afterwards).
  auto still = conn.prepare(
      std::string("SELECT 1 FROM scheduled_message WHERE id = ?1 AND failed_reason IS NULL") +
      (conn.dialect() == db::Dialect::Postgres ? " FOR UPDATE SKIP LOCKED" : ""));
  still.bind_all({s.id});
  // Covers a message removed or failed since it was listed by `due`, or one locked by another
  // process.
  if (!still.step()) return rules::not_found("This scheduled message is gone.");
  auto out = send_locked(conn, m);
  // A refused send returns before commit, leaving the schedule in place for the caller to mark as
  // failed.
  if (!out) return out;
  // Removing the schedule in the same transaction as the send means a committed message is never
  // sent a second time.
  conn.prepare("DELETE FROM scheduled_message WHERE id = ?1").bind_all({s.id}).run();
  tx.commit();
  return out;
}

// One page of the user's notifications, newest first, only for channels they can still read.
// `next` is set to the last item's (created_at, id) when more remain and is cleared otherwise.
json MessageStore::notifications(const std::string& user_id,
                                 const std::optional<std::pair<std::string, std::string>>& cursor,
                                 int limit,
                                 std::optional<std::pair<std::string, std::string>>& next) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare(
      "SELECT n.id, n.kind, n.read_at, n.created_at, n.space_id, s.name, s.color, n.channel_id, "
      "c.name, c.kind, n.message_id, m.parent_id, u.full_name, u.avatar_url, m.body, "
      "m.deleted_at FROM notification n JOIN space s ON s.id = n.space_id "
      "JOIN channel c ON c.id = n.channel_id LEFT JOIN message m ON m.id = n.message_id "
      "LEFT JOIN app_user u ON u.id = n.actor_id "
      "WHERE n.user_id = ?1 AND n.channel_id IN (" +
      db::readable_channels_sql() +
      ") AND (?2 IS NULL OR n.created_at < ?2 OR (n.created_at = ?2 AND n.id < ?3)) "
      "ORDER BY n.created_at DESC, n.id DESC LIMIT ?4");
  s.bind_all({user_id, cursor ? Value{cursor->first} : Value{nullptr},
              cursor ? Value{cursor->second} : Value{nullptr}, std::int64_t{limit + 1}});
  json out = json::array();
  // Reset first, so a short or final page leaves the caller with no cursor.
  next.reset();
  while (s.step()) {
    // The extra row only signals another page. Example: limit 20 stops at the 21st row and takes
    // the cursor from the 20th item.
    if (static_cast<int>(out.size()) == limit) {
      const auto& last = out.back();
      next = std::pair{last["created_at"].get<std::string>(), last["id"].get<std::string>()};
      break;
    }
    json item = {{"id", s.text(0)},
                 {"kind", s.text(1)},
                 {"created_at", s.text(3)},
                 {"space_id", s.text(4)},
                 {"space_name", s.text(5)},
                 {"space_color", s.text(6)},
                 {"channel_id", s.text(7)},
                 {"channel_name", text_or_null(s, 8)},
                 {"channel_kind", s.text(9)},
                 {"message_id", text_or_null(s, 10)},
                 {"author_name", text_or_null(s, 12)},
                 {"author_avatar_url", text_or_null(s, 13)},
                 // A deleted message shows as such in the inbox.
                 {"body", s.is_null(14) || !s.is_null(15) ? json(nullptr) : json(s.text(14))}};
    // `read_at` and `parent_id` appear in the item only when set, so clients test for the key, not
    // for null.
    if (!s.is_null(2)) item["read_at"] = s.text(2);
    if (!s.is_null(11)) item["parent_id"] = s.text(11);
    out.push_back(std::move(item));
  }
  return out;
}

// Counts unread notifications in channels the user can still read, matching what the inbox lists.
std::int64_t MessageStore::unread_notifications(const std::string& user_id) {
  auto lease = pool_.reader();
  auto& conn = *lease;
  auto s = conn.prepare(
      "SELECT count(*) FROM notification WHERE user_id = ?1 AND read_at IS NULL "
      "AND channel_id IN (" +
      db::readable_channels_sql() + ")");
  s.bind_all({user_id});
  s.step();
  return s.integer(0);
}

// Marks notifications read, either all of the user's unread ones or only the listed ids. A listed
// id owned by someone else matches nothing.
void MessageStore::read_notifications(const std::string& user_id,
                                      const std::vector<std::string>& ids, bool all,
                                      const std::string& at) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  // With `all` set the id list is ignored. Unread notifications in channels the user can no longer
  // read are marked too.
  if (all) {
    conn.prepare("UPDATE notification SET read_at = ?2 WHERE user_id = ?1 AND read_at IS NULL")
        .bind_all({user_id, at})
        .run();
    return;
  }
  // Unknown, foreign and already-read ids are passed over without error.
  for (const auto& id : ids) {
    conn.prepare(
            "UPDATE notification SET read_at = ?3 WHERE user_id = ?1 AND id = ?2 "
            "AND read_at IS NULL")
        .bind_all({user_id, id, at})
        .run();
  }
}

// Builds one digest e-mail per person with unread, undigested notifications at least a day old. It
// marks those notifications digested and records when each person last got a digest, and returns
// the e-mails for the caller to write out.
std::vector<Email> MessageStore::take_digests(const std::string& now, const std::string& day_ago) {
  auto lease = pool_.writer();
  auto& conn = *lease;
  // People are picked when their digest setting is daily (the default with no preference row) and
  // their last digest is at least a day old, so each person gets at most one a day.
  auto people = conn.prepare(
      "SELECT DISTINCT n.user_id, u.email FROM notification n JOIN app_user u ON u.id = n.user_id "
      "LEFT JOIN preference p ON p.user_id = n.user_id "
      "WHERE n.read_at IS NULL AND n.digested_at IS NULL AND n.created_at <= ?2 "
      "AND coalesce(p.digest, 'daily') = 'daily' "
      "AND (p.last_digest_at IS NULL OR p.last_digest_at <= ?2)");
  people.bind_all({now, day_ago});
  std::vector<std::pair<std::string, std::string>> who;
  while (people.step()) who.emplace_back(people.text(0), people.text(1));
  std::vector<Email> out;
  // No one to e-mail means no transaction is opened.
  if (who.empty()) return out;
  Transaction tx(conn);
  // Each person's notifications in channels they can read are listed oldest first, one line each,
  // such as "- Ada mentioned you in #design".
  for (const auto& [user, email] : who) {
    auto items = conn.prepare(
        "SELECT n.kind, coalesce(u.full_name, 'Someone'), coalesce(c.name, ''), c.kind "
        "FROM notification n JOIN channel c ON c.id = n.channel_id "
        "LEFT JOIN app_user u ON u.id = n.actor_id WHERE n.user_id = ?1 AND n.read_at IS NULL "
        "AND n.digested_at IS NULL AND n.channel_id IN (" +
        db::readable_channels_sql() + ") ORDER BY n.created_at");
    items.bind_all({user});
    // The body grows line by line. `count` also names the subject, so three items give "3 unread
    // in Banterly".
    std::string body = "While you were away:\r\n\r\n";
    int count = 0;
    while (items.step()) {
      ++count;
      body += "- " + items.text(1) +
              (items.text(0) == "dm"
                   ? " sent you a message"
                   : " mentioned you in " + (items.text(3) == "dm" ? std::string("a conversation")
                                                                   : "#" + items.text(2))) +
              "\r\n";
    }
    body += "\r\nOpen Banterly to catch up.\r\n";
    // Notifications of channels the person can no longer read are dropped, not sent.
    conn.prepare(
            "UPDATE notification SET digested_at = ?2 WHERE user_id = ?1 AND read_at IS NULL "
            "AND digested_at IS NULL")
        .bind_all({user, now})
        .run();
    // Someone whose pending notifications were all unreadable still has them marked digested, but
    // gets no e-mail and no new last-digest time.
    if (count == 0) continue;
    out.push_back({email, std::to_string(count) + " unread in Banterly", body});
    // Inserts the preference row on a first digest, otherwise only moves `last_digest_at`, which
    // holds back the next digest for a day.
    conn.prepare(
            "INSERT INTO preference (user_id, last_digest_at) VALUES (?1, ?2) "
            "ON CONFLICT (user_id) DO UPDATE SET last_digest_at = ?2")
        .bind_all({user, now})
        .run();
  }
  tx.commit();
  return out;
}

}  // namespace banterly::chat::messages
