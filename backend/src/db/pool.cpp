/*
 * Hands out database connections as leases. On SQLite there is one writer connection behind
 * `write_mutex_` and a set of read-only readers; on PostgreSQL there are only readers, and
 * `writer()` falls back to `reader()`. Idle readers sit on a stack guarded by `read_mutex_`, and
 * `give_back` wakes one waiter. A writer lease marks the write generation as begun, and marks it
 * as ended before the mutex is released.
 */
#include "backend/db/pool.hpp"

#include "backend/db/sqlite_database.hpp"

namespace banterly::db {

Pool::Pool(const std::string& target, std::size_t readers,
           const std::function<void(Database&)>& prepare)
    : dialect_(is_postgres_url(target) ? Dialect::Postgres : Dialect::Sqlite) {
  auto first = open_database(target);
  prepare(*first);
  if (dialect_ == Dialect::Sqlite) {
    writer_ = std::move(first);
    checkpointer_ = std::make_unique<WalCheckpointer>(
        target, static_cast<SqliteDatabase&>(*writer_), write_mutex_);
  } else {
    // Background work (scheduled messages, digests) and a lease taken while another is held
    // get connections of their own.
    readers_.push_back(std::move(first));
    // The first connection already counts as one, so PostgreSQL ends up with the requested readers
    // plus two more.
    readers += 2;
  }
  while (readers_.size() < readers) {
    readers_.push_back(open_database(target));
    // Writes from a reader would pass the write generation by: refused outright instead.
    if (dialect_ == Dialect::Sqlite) readers_.back()->exec("PRAGMA query_only=ON");
  }
  for (auto& db : readers_) idle_.push_back(db.get());
}

Pool::Lease Pool::writer() {
  if (!writer_) return reader();
  write_mutex_.lock();
  generation_.write_begins();
  return Lease(this, writer_.get(), true);
}

Pool::Lease Pool::reader() {
  if (readers_.empty()) return writer();
  Database* db = nullptr;
  {
    std::unique_lock lock(read_mutex_);
    // Blocks until another lease gives a connection back.
    read_free_.wait(lock, [&] { return !idle_.empty(); });
    db = idle_.back();
    idle_.pop_back();
  }
  Lease lease(this, db, false);
  db->ensure_open();
  return lease;
}

std::optional<Pool::Lease> Pool::try_reader() {
  // Never waits: answers nullopt on PostgreSQL or when every reader is busy, and does not reopen
  // the connection the way `reader()` does.
  if (dialect_ != Dialect::Sqlite || readers_.empty()) return std::nullopt;
  std::lock_guard lock(read_mutex_);
  if (idle_.empty()) return std::nullopt;
  Database* db = idle_.back();
  idle_.pop_back();
  return Lease(this, db, false);
}

void Pool::give_back(Database* db, bool writer) {
  if (writer) {
    // The generation ends while the mutex is still held, so the next writer cannot begin before
    // it.
    generation_.write_ends();
    write_mutex_.unlock();
    return;
  }
  {
    std::lock_guard lock(read_mutex_);
    idle_.push_back(db);
  }
  read_free_.notify_one();
}

}  // namespace banterly::db
