#pragma once

#include <mutex>
#include <string>
#include <type_traits>

#include "backend/db/answer_cache.hpp"
#include "backend/db/database.hpp"
#include "backend/db/pool.hpp"
#include "backend/db/store.hpp"

namespace banterly::db {

/// Builds SQLite's full-text query (FTS5) for the words and "quoted phrases" of a search text:
/// every term must match, unquoted words also match as prefixes. Empty when the text has no
/// searchable term.
std::string fts_query(std::string_view text);

/// The same query for PostgreSQL's `to_tsquery`: each term a phrase of its words (split where
/// the stored text is split, at ASCII marks), the last word of an unquoted term a prefix.
std::string tsquery_text(std::string_view text);

/// The Store on the backend's database: a SQLite file or a PostgreSQL server (see Pool).
class SqlStore final : public Store {
 public:
  /// Opens (creating a SQLite file when needed) and migrates the database at `target`: a
  /// `postgresql://` address or a file path. `workers` is how many requests may read at once
  /// (see Pool).
  explicit SqlStore(const std::string& target, std::size_t workers = Pool::kDefaultReaders);

  std::optional<UserRecord> find_user_by_email(const std::string& email) override;
  std::optional<UserRecord> find_user(const std::string& id) override;
  void insert_user(const UserRecord& user) override;
  void update_user_sign_in(const std::string& user_id, const std::string& at) override;
  void confirm_user(const std::string& user_id, const std::string& at) override;
  void set_password(const std::string& user_id, const std::string& password_hash,
                    const std::string& at) override;
  std::string create_session(const std::string& user_id, const std::string& method) override;
  bool session_active(const std::string& session_id, const std::string& user_id) override;
  void end_sessions(const std::string& user_id, const std::string& session_id,
                    SignOutScope scope) override;
  void insert_refresh_token(const std::string& token_hash, const std::string& session_id,
                            const std::optional<std::string>& parent_hash) override;
  std::optional<RefreshTokenRecord> find_refresh_token(const std::string& token_hash) override;
  bool revoke_refresh_token(const std::string& token_hash) override;

  void insert_flow(const FlowState& flow) override;
  std::optional<FlowState> find_flow(const std::string& id) override;
  void complete_flow(const std::string& id, const std::string& user_id,
                     const std::string& code_hash) override;
  std::optional<FlowState> take_flow_by_code(const std::string& code_hash) override;
  void insert_one_time_token(const std::string& token_hash, const std::string& user_id,
                             const std::string& kind) override;
  std::optional<std::string> take_one_time_token(const std::string& token_hash,
                                                 const std::string& kind,
                                                 const std::string& not_before) override;

  bool can_read_channel(const std::string& user_id, const std::string& channel_id) override;
  std::int64_t access_version() override;
  bool is_space_member(const std::string& user_id, const std::string& space_id) override;

  hearthkit::Result<MessageRows> read_message_rows(const rest::TableQuery& query,
                                                   const std::string& user_id) override;
  std::optional<MessageRows> kept_message_rows(const rest::TableQuery& query,
                                               const std::string& user_id,
                                               const std::string& session_id) override;
  nlohmann::json search_messages(const SearchArgs& args, const std::string& user_id) override;

  void insert_stored_file(const StoredFile& file) override;
  std::optional<StoredFile> find_stored_file(const std::string& id) override;

  void insert_space(const SpaceRecord& space) override;
  void insert_space_member(const std::string& space_id, const std::string& user_id,
                           const std::string& role) override;
  void insert_hub(const HubRecord& hub) override;
  void insert_hub_member(const std::string& hub_id, const std::string& user_id) override;
  void insert_channel(const ChannelRecord& channel) override;
  void insert_channel_member(const std::string& channel_id, const std::string& user_id) override;
  void insert_message(const MessageRecord& message) override;
  void insert_reaction(const std::string& message_id, const std::string& user_id,
                       const std::string& emoji) override;
  void insert_attachment(const AttachmentRecord& attachment) override;
  void insert_invite(const InviteRecord& invite) override;

  bool empty() override;

  /// The page reads kept between requests; null where none are kept (PostgreSQL).
  [[nodiscard]] const AnswerCache* answer_cache() const { return cache_.get(); }

  /// The connections, for a service that keeps its own queries.
  Pool& pool() { return pool_; }
  /// The SQL the database speaks.
  [[nodiscard]] Dialect dialect() const { return pool_.dialect(); }

  /// Runs `work(db)` on a reader connection, for a service that keeps its own queries (the chat
  /// service). `work` must not call other methods of this store.
  template <class F>
  decltype(auto) read(F&& work) {
    auto db = pool_.reader();
    return work(*db);
  }

  /// As `read`, inside one write transaction: it commits when `work` returns and rolls back when
  /// `work` throws (a refusal found half-way leaves nothing behind).
  template <class F>
  decltype(auto) write(F&& work) {
    auto db = pool_.writer();
    Transaction tx(*db);
    if constexpr (std::is_void_v<std::invoke_result_t<F&, Database&>>) {
      work(*db);
      tx.commit();
    } else {
      auto result = work(*db);
      tx.commit();
      return result;
    }
  }

 private:
  /// Indexes for search the messages that wait for it (SQLite).
  void index_waiting_messages();

  Pool pool_;
  /// Only on SQLite, where every commit is seen: this process's through the pool's writer, other
  /// processes' through each reader's data version. PostgreSQL's relay does not see every commit.
  std::unique_ptr<AnswerCache> cache_;
};

}  // namespace banterly::db
