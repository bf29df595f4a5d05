#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/rest/postgrest_query.hpp"
#include "hearthkit/result.hpp"

namespace banterly::db {

/// Rows of `message` as the answer's JSON text: an array, exactly as `json::dump()` writes it
/// (keys in order, no spaces, invalid UTF-8 replaced), written without building a tree.
struct MessageRows {
  std::string text;
  /// Where each row's object lies in `text`: offset and length.
  std::vector<std::pair<std::size_t, std::size_t>> rows;
};

/// A person who can sign in.
struct UserRecord {
  std::string id;
  std::string email;
  std::optional<std::string> password_hash;  ///< argon2id; none for provider-only accounts
  std::optional<std::string> full_name;
  std::optional<std::string> avatar_url;
  std::string provider = "email";
  nlohmann::json user_metadata = nlohmann::json::object();
  std::optional<std::string> email_confirmed_at;
  std::optional<std::string> last_sign_in_at;
  std::string created_at;
  std::string updated_at;
};

/// What a refresh token stands for.
struct RefreshTokenRecord {
  std::string session_id;
  std::string user_id;
  bool revoked = false;
  bool session_ended = false;
};

/// A provider sign-in in progress: created by /authorize, completed by the provider page,
/// redeemed once by the code exchange.
struct FlowState {
  std::string id;
  std::string provider;
  std::optional<std::string> code_challenge;
  std::optional<std::string> code_challenge_method;
  std::string redirect_to;
  std::optional<std::string> user_id;
  std::string created_at;
  std::optional<std::string> used_at;
};

/// A space and who created it.
struct SpaceRecord {
  std::string id, name, color = "forest";
  std::optional<std::string> invite_code;
  std::string created_by, created_at;
};

/// A hub of a space.
struct HubRecord {
  std::string id, space_id, name, visibility = "public";
  std::optional<std::string> description;
  std::string created_by, created_at;
};

/// A channel, private channel or direct conversation ("public", "private", "dm").
struct ChannelRecord {
  std::string id, space_id;
  std::optional<std::string> hub_id;
  std::string kind = "public";
  std::optional<std::string> name, topic, dm_key;
  std::string created_by, created_at;
};

/// A stored message as the `message` table holds it.
struct MessageRecord {
  std::string id, channel_id, user_id, body;
  std::optional<std::string> emphasis, parent_id, client_id;
  std::string created_at;
};

/// A file attached to a message.
struct AttachmentRecord {
  std::string id;
  std::optional<std::string> message_id;
  std::string channel_id, uploader_id, filename, content_type;
  std::int64_t size = 0;
  std::optional<std::int64_t> width, height;
  std::optional<std::string> thumbnail_content_type;
  std::optional<std::int64_t> thumbnail_size;
  std::string file_id;
  std::optional<std::string> thumbnail_file_id;
  std::string created_at;
};

/// A pending e-mailed invitation to a space (for a guest: to one hub), by its token's hash.
struct InviteRecord {
  std::string id, space_id, email, role, token_hash, created_by, created_at;
  std::optional<std::string> hub_id;
};

/// Which sessions a sign-out ends.
enum class SignOutScope { Global, Local, Others };

/// Named arguments of `search_messages`, already validated.
struct SearchArgs {
  std::string space_id;
  std::string query;
  std::optional<std::string> conversation_id;
  std::optional<std::string> sender_id;
  std::optional<std::string> after;   ///< canonical ISO text, inclusive
  std::optional<std::string> before;  ///< canonical ISO text, exclusive
  int limit = 50;
  std::optional<std::pair<std::string, std::string>> cursor;  ///< (created_at, id) of the last row
};

/// A file kept under the data folder.
struct StoredFile {
  std::string id;
  std::string content_type;
  std::string filename;
  std::int64_t size = 0;
  std::string created_at;
};

/// Everything the services keep. One interface, so that another SQL store can stand in.
/// Implementations are safe to call from several threads.
class Store {
 public:
  virtual ~Store() = default;

  // Users and sessions.
  /// The user with this e-mail address, compared without regard to case.
  virtual std::optional<UserRecord> find_user_by_email(const std::string& email) = 0;
  /// The user with this id.
  virtual std::optional<UserRecord> find_user(const std::string& id) = 0;
  /// Adds a user; the e-mail address must be new.
  virtual void insert_user(const UserRecord& user) = 0;
  /// Records a successful sign-in time.
  virtual void update_user_sign_in(const std::string& user_id, const std::string& at) = 0;
  /// Marks the e-mail address confirmed (keeps an earlier confirmation time).
  virtual void confirm_user(const std::string& user_id, const std::string& at) = 0;
  /// Replaces the password hash.
  virtual void set_password(const std::string& user_id, const std::string& password_hash,
                            const std::string& at) = 0;
  /// Starts a session for a sign-in by `method`; returns its id.
  virtual std::string create_session(const std::string& user_id, const std::string& method) = 0;
  /// True while the session exists for that user and has not ended.
  virtual bool session_active(const std::string& session_id, const std::string& user_id) = 0;
  /// Ends the user's sessions in `scope` (relative to `session_id`) and their refresh tokens.
  virtual void end_sessions(const std::string& user_id, const std::string& session_id,
                            SignOutScope scope) = 0;
  /// Records a refresh token by its hash, with the token it replaced.
  virtual void insert_refresh_token(const std::string& token_hash, const std::string& session_id,
                                    const std::optional<std::string>& parent_hash) = 0;
  /// What a refresh token (by hash) stands for.
  virtual std::optional<RefreshTokenRecord> find_refresh_token(const std::string& token_hash) = 0;
  /// Marks the token used; false when it was used already (so two racing refreshes get one win).
  virtual bool revoke_refresh_token(const std::string& token_hash) = 0;

  // Provider sign-in and one-time tokens.
  /// Records a provider sign-in that has just begun.
  virtual void insert_flow(const FlowState& flow) = 0;
  /// A provider sign-in by its state id.
  virtual std::optional<FlowState> find_flow(const std::string& id) = 0;
  /// Binds a provider sign-in to its user and the hash of the code handed out.
  virtual void complete_flow(const std::string& id, const std::string& user_id,
                             const std::string& code_hash) = 0;
  /// Redeems an authorisation code once; nullopt when unknown or already redeemed.
  virtual std::optional<FlowState> take_flow_by_code(const std::string& code_hash) = 0;
  /// Records a one-time e-mail link token (kind "signup" or "recovery") by its hash.
  virtual void insert_one_time_token(const std::string& token_hash, const std::string& user_id,
                                     const std::string& kind) = 0;
  /// Spends a one-time token made at or after `not_before`; yields its user.
  virtual std::optional<std::string> take_one_time_token(const std::string& token_hash,
                                                         const std::string& kind,
                                                         const std::string& not_before) = 0;

  // Access rules.
  /// Whether the user may read the channel's messages (see db/read_access.hpp).
  virtual bool can_read_channel(const std::string& user_id, const std::string& channel_id) = 0;
  /// A number that grows with every committed change to who may read what (memberships, roles,
  /// hub and channel settings, ended sessions): a right confirmed at version v still holds while
  /// the version is v.
  virtual std::int64_t access_version() = 0;
  /// Whether the user belongs to the space, in any role.
  virtual bool is_space_member(const std::string& user_id, const std::string& space_id) = 0;

  // Reads.
  /// Rows of `message` the user may read, shaped by the query. Fails with a PostgREST-style
  /// message when the query names unknown columns or tables or has values of the wrong type.
  virtual hearthkit::Result<MessageRows> read_message_rows(const rest::TableQuery& query,
                                                           const std::string& user_id) = 0;
  /// The same rows as a JSON array value.
  hearthkit::Result<nlohmann::json> read_messages(const rest::TableQuery& query,
                                                  const std::string& user_id) {
    auto rows = read_message_rows(query, user_id);
    if (!rows) return rows.error();
    return nlohmann::json::parse(rows->text);
  }
  /// The rows `read_message_rows` would yield, if they are kept and can be had without waiting
  /// (no connection is free: nothing), for a reader whose session `session_id` is still active.
  /// Nothing whenever it is not certain: the caller then reads as usual.
  virtual std::optional<MessageRows> kept_message_rows(const rest::TableQuery& /*query*/,
                                                       const std::string& /*user_id*/,
                                                       const std::string& /*session_id*/) {
    return std::nullopt;
  }
  /// Rows of `search_messages` among the messages the user may read, newest first.
  virtual nlohmann::json search_messages(const SearchArgs& args, const std::string& user_id) = 0;

  // Files.
  /// Records a file kept under the data folder.
  virtual void insert_stored_file(const StoredFile& file) = 0;
  /// A stored file's record.
  virtual std::optional<StoredFile> find_stored_file(const std::string& id) = 0;

  // Writes used by the seed (and by the chat service).
  /// Adds a space.
  virtual void insert_space(const SpaceRecord& space) = 0;
  /// Adds a member to a space in a role.
  virtual void insert_space_member(const std::string& space_id, const std::string& user_id,
                                   const std::string& role) = 0;
  /// Adds a hub to a space.
  virtual void insert_hub(const HubRecord& hub) = 0;
  /// Adds a member to a hub.
  virtual void insert_hub_member(const std::string& hub_id, const std::string& user_id) = 0;
  /// Adds a channel, private channel or direct conversation.
  virtual void insert_channel(const ChannelRecord& channel) = 0;
  /// Adds a member to a channel.
  virtual void insert_channel_member(const std::string& channel_id, const std::string& user_id) = 0;
  /// Stores a message; a reply also updates its root's thread counters.
  virtual void insert_message(const MessageRecord& message) = 0;
  /// Adds a reaction (once per person and emoji).
  virtual void insert_reaction(const std::string& message_id, const std::string& user_id,
                               const std::string& emoji) = 0;
  /// Adds an attachment record and counts its bytes (thumbnail included) in its space's storage.
  virtual void insert_attachment(const AttachmentRecord& attachment) = 0;
  /// Adds a pending e-mailed invitation.
  virtual void insert_invite(const InviteRecord& invite) = 0;

  /// True when no user exists yet (the seed runs only then).
  virtual bool empty() = 0;
};

}  // namespace banterly::db
