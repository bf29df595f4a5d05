/*
 * Shared SQL writes for messages: it rebuilds a thread root's reply summary from its replies,
 * moves a channel's latest-message time forward, empties the SQLite search queue into the
 * full-text index, and inserts one attachment row with its optional columns bound as NULL.
 */
#include "backend/db/message_sql.hpp"

#include <nlohmann/json.hpp>

namespace banterly::db {

// Keeps up to three distinct repliers, newest last reply first, with user_id breaking ties. For
// example, replies by A at 10:00 and 10:07, B at 10:05, C at 10:01 and D at 10:02 give
// ["A","B","D"]. Count and time are then recounted from every reply, not adjusted by one.
void update_thread_root(Database& db, const std::string& root_id) {
  // The repliers are gathered here rather than by the database's JSON aggregate, which each
  // dialect spells differently.
  auto recent = db.prepare(
      "SELECT user_id, max(created_at) AS t FROM message WHERE parent_id = ?1 "
      "GROUP BY user_id ORDER BY t DESC, user_id LIMIT 3");
  recent.bind_all({root_id});
  // Starting from an empty array means a root with no replies stores "[]" rather than NULL.
  auto ids = nlohmann::json::array();
  while (recent.step()) ids.push_back(recent.text(0));
  db.prepare(R"sql(
      UPDATE message SET
        reply_count = (SELECT count(*) FROM message r WHERE r.parent_id = ?1),
        last_reply_at = (SELECT max(created_at) FROM message r WHERE r.parent_id = ?1),
        recent_reply_user_ids = ?2
      WHERE id = ?1)sql")
      .bind_all({root_id, ids.dump()})
      .run();
}

// Only moves the time forward. Times are ISO texts that sort in time order, so an older `at`
// leaves the row alone and a NULL is always set.
void touch_channel(Database& db, const std::string& channel_id, const std::string& at) {
  db.prepare(
        "UPDATE channel SET last_message_at = ?2 WHERE id = ?1 "
        "AND (last_message_at IS NULL OR last_message_at < ?2)")
      .bind_all({channel_id, at})
      .run();
}

void index_queued_messages(Database& db) {
  // PostgreSQL computes its search words from the body as the row is written, so it has no queue.
  if (db.dialect() != Dialect::Sqlite) return;
  // One statement for the whole queue, so the index writes one segment for all of it.
  db.prepare(
        "INSERT INTO message_fts (rowid, body) SELECT m.rowid, m.body "
        "FROM message_fts_queue q JOIN message m ON m.rowid = q.message_rowid")
      .run();
  // The delete must come after the insert; emptying the queue first would leave those messages out
  // of the index.
  db.prepare("DELETE FROM message_fts_queue").run();
}

void insert_attachment_row(Database& db, const AttachmentRecord& a) {
  // Maps an empty optional to SQL NULL so width, height and thumbnail size stay NULL for files
  // that lack them.
  auto number = [](const std::optional<std::int64_t>& n) { return n ? Value{*n} : Value{nullptr}; };
  // message_id may be NULL for an upload not yet attached to a message, which the partial index
  // message_attachment_pending finds.
  db.prepare(
        "INSERT INTO message_attachment (id, message_id, channel_id, uploader_id, filename, "
        "content_type, size, width, height, thumbnail_content_type, thumbnail_size, file_id, "
        "thumbnail_file_id, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
      .bind_all({a.id, opt(a.message_id), a.channel_id, a.uploader_id, a.filename, a.content_type,
                 a.size, number(a.width), number(a.height), opt(a.thumbnail_content_type),
                 number(a.thumbnail_size), a.file_id, opt(a.thumbnail_file_id), a.created_at})
      .run();
}

}  // namespace banterly::db
