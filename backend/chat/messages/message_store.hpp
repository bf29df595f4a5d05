#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/db/database.hpp"
#include "backend/db/pool.hpp"
#include "chat/messages/commit_group.hpp"
#include "chat/rules/verdict.hpp"

namespace banterly::chat::messages {

/// A channel as one person stands towards it, with what the message calls need to decide.
struct ChannelFacts {
  std::string id, space_id, kind, created_by;
  std::optional<std::string> name;
  std::optional<std::string> role;  ///< the person's role in the space
  bool channel_member = false;
  bool readable = false;  ///< the person may read the channel (and so write to it)
};

/// A message to store; `body` is already without its emphasis prefix.
struct NewMessage {
  std::string channel_id, user_id, body;
  std::optional<std::string> emphasis, parent_id, client_id;
  std::vector<std::string> mention_ids, attachment_ids;
  std::string created_at;
};

/// Who a stored message notified, and how.
struct Notified {
  std::string user_id, kind;  ///< kind "mention" or "dm"
};

/// An e-mail the store decided to send (the person's preferences allow it).
struct Email {
  std::string to, subject, body;
};

/// What sending did.
struct SendOutcome {
  nlohmann::json message;  ///< the stored `Message`
  bool created = false;    ///< false when the clientId was already used: the earlier message
  std::string space_id;
  bool banner_changed = false;
  std::vector<std::string> added_to_channel;  ///< mentioned outsiders added to a private channel
  std::vector<Notified> notified;
  std::vector<Email> emails;
  std::optional<nlohmann::json> root;  ///< the thread root after a reply
};

/// A stored upload.
struct UploadRecord {
  std::string id, channel_id, uploader_id, content_type, filename, file_id, space_id;
  std::optional<std::string> message_id, thumbnail_file_id, thumbnail_content_type;
  std::optional<std::string> message_deleted_at;
  std::int64_t size = 0;
};

/// A scheduled message as stored.
struct ScheduledRecord {
  std::string id, channel_id, user_id, body, send_at, created_at;
  std::optional<std::string> parent_id, failed_reason;
  std::vector<std::string> mention_ids;
};

/// The message, reaction, upload, scheduling and notification tables, on the store's
/// connections. Where an operation writes several rows it does so in one transaction, so a crash
/// leaves either all of it or none.
class MessageStore {
 public:
  /// Works on the store's connections.
  explicit MessageStore(db::Pool& pool);

  /// The channel as `user_id` stands towards it; none when it does not exist.
  std::optional<ChannelFacts> channel(const std::string& channel_id, const std::string& user_id);
  /// The person's role in the space, if any.
  std::optional<std::string> role(const std::string& space_id, const std::string& user_id);
  /// Whether the person can read the channel.
  bool can_read(const std::string& channel_id, const std::string& user_id);
  /// Everyone who can read the channel.
  std::vector<std::string> readers(const std::string& channel_id);
  /// Everyone who can read the channel, and whether that is everyone in its space.
  struct Readers {
    std::vector<std::string> ids;
    bool whole_space = false;
  };
  /// Kept per channel until the access version moves (every change of who may read what moves
  /// it in the same transaction), so a send reads one counter instead of the readers' query.
  std::shared_ptr<const Readers> readers(const std::string& channel_id,
                                         const std::string& space_id);

  /// One `Message` (with reactions and attachments), or null.
  nlohmann::json message(const std::string& id);

  /// Stores a message with its mentions, files, notifications and counters, or, when the
  /// author already used its client id in this channel, returns that message unchanged (in
  /// another channel the client id is refused). Refuses unknown or foreign uploads and a root
  /// that is not a top-level message of the channel. Mentioned people who may become members of
  /// a private channel are added to it; only its readers are notified.
  rules::Checked<SendOutcome> send(const NewMessage& m);

  /// Replaces a message's body and mentions; yields the stored message.
  nlohmann::json edit(const std::string& id, const std::string& body,
                      const std::vector<std::string>& mention_ids, const std::string& at);

  /// Makes a message a tombstone; yields the ids of the stored files it freed.
  std::vector<std::string> remove(const std::string& id, const std::string& at, bool& was_banner);

  /// Marks a channel read for a person (up to the message, when given); false when the message
  /// is not in the channel.
  bool mark_read(const std::string& channel_id, const std::string& user_id,
                 const std::optional<std::string>& message_id, const std::string& at);

  /// Toggles one person's reaction; yields true when it now exists.
  bool toggle_reaction(const std::string& message_id, const std::string& user_id,
                       const std::string& emoji, const std::string& at);

  /// The channel's banner message, or null.
  nlohmann::json banner(const std::string& channel_id);
  /// Takes the banner down; yields false when there was none.
  bool clear_banner(const std::string& channel_id);

  /// Emphasised messages ("highlights") or messages with files ("files"), newest first, before
  /// the keyset cursor; `has_more` tells whether older ones exist.
  nlohmann::json panel(const std::string& channel_id, bool files,
                       const std::optional<std::pair<std::string, std::string>>& before, int limit,
                       bool& has_more);

  /// Records an upload, counting its bytes against the space's store (refused when full).
  rules::Verdict insert_upload(const UploadRecord& u, std::int64_t thumbnail_size,
                               std::optional<std::pair<int, int>> dimensions,
                               const std::string& at);
  /// An upload by id.
  std::optional<UploadRecord> upload(const std::string& id);
  /// Deletes an unsent upload; yields the stored files it freed.
  std::vector<std::string> delete_upload(const std::string& id);
  /// The `Attachment` record of an upload.
  nlohmann::json attachment_json(const std::string& id);

  /// The person's scheduled messages of a channel, by send time.
  nlohmann::json scheduled(const std::string& channel_id, const std::string& user_id);
  /// Stores a scheduled message; yields its `ScheduledMessage`.
  nlohmann::json schedule(const ScheduledRecord& s);
  /// The owner of a scheduled message, if it exists.
  std::optional<std::string> scheduled_owner(const std::string& id);
  /// Deletes a scheduled message.
  void unschedule(const std::string& id);
  /// Scheduled messages due at `now` that have not failed, oldest first.
  std::vector<ScheduledRecord> due(const std::string& now);
  /// The earliest send time of a message still waiting, if any.
  std::optional<std::string> next_due();
  /// Records why a scheduled message could not be sent.
  void fail_scheduled(const std::string& id, const std::string& reason);
  /// Sends a scheduled message and deletes it in one transaction, so it goes out exactly once.
  rules::Checked<SendOutcome> deliver(const ScheduledRecord& s, const NewMessage& m);

  /// A page of a person's notifications, newest first, after the cursor.
  nlohmann::json notifications(const std::string& user_id,
                               const std::optional<std::pair<std::string, std::string>>& cursor,
                               int limit, std::optional<std::pair<std::string, std::string>>& next);
  /// The person's unread notifications.
  std::int64_t unread_notifications(const std::string& user_id);
  /// Marks notifications read: the listed ones, or all.
  void read_notifications(const std::string& user_id, const std::vector<std::string>& ids, bool all,
                          const std::string& at);
  /// Digests of unread, undigested notifications for people who want a daily digest and had
  /// none in the last day; marks them digested.
  std::vector<Email> take_digests(const std::string& now, const std::string& day_ago);

 private:
  nlohmann::json message_locked(db::Database& conn, const std::string& id);
  nlohmann::json attachment_locked(db::Database& conn, const std::string& id);
  /// The `Attachment` records of a message, in their order.
  nlohmann::json attachments_locked(db::Database& conn, const std::string& message_id);
  rules::Checked<SendOutcome> send_locked(db::Database& conn, const NewMessage& m);

  db::Pool& pool_;
  struct KeptReaders {
    std::int64_t access_version;
    std::string space_id;
    std::shared_ptr<const Readers> readers;
  };
  std::mutex readers_mutex_;
  std::unordered_map<std::string, KeptReaders> readers_;
  /// Messages stored since the search queue was last indexed here (counted on the writer).
  static constexpr int kIndexEvery = 128;
  std::atomic<int> queued_{0};
  /// Sends from many request workers are committed together (see CommitGroup).
  CommitGroup sends_;
};

}  // namespace banterly::chat::messages
