#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/db/database.hpp"
#include "backend/db/wal_checkpointer.hpp"
#include "backend/db/write_generation.hpp"

namespace banterly::db {

/// Connections to the backend's database, handed out one request at a time.
///
/// SQLite: one writer, taken by one thread at a time (SQLite writes one transaction at a time
/// anyway, and waiting on our own lock is cheaper than SQLite's sleeping busy handler), and
/// several readers, which WAL lets run beside the writer and each other. The log is copied back
/// into the database file by a thread of its own (`WalCheckpointer`), not by a committing write.
/// PostgreSQL: connections that both read and write (the server orders the writes; see
/// `Database::begin_write`), one per request worker and one for background work.
/// Each connection keeps its own prepared statements. SQLite's readers are opened query-only, so
/// every write of this process goes through the writer and moves the write generation.
class Pool {
 public:
  /// A connection held until the lease ends.
  class Lease {
   public:
    Lease(Lease&& other) noexcept : pool_(other.pool_), db_(other.db_), writer_(other.writer_) {
      other.db_ = nullptr;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (db_) pool_->give_back(db_, writer_);
    }
    Database& operator*() const { return *db_; }
    Database* operator->() const { return db_; }

   private:
    friend class Pool;
    Lease(Pool* pool, Database* db, bool writer) : pool_(pool), db_(db), writer_(writer) {}
    Pool* pool_;
    Database* db_;
    bool writer_;
  };

  /// Opens the database at `target` (a SQLite file, created when needed, or a `postgresql://`
  /// address; see `open_database`) with `readers` connections besides the first. `prepare`
  /// runs on the first connection (migrations) before the others open.
  Pool(const std::string& target, std::size_t readers,
       const std::function<void(Database&)>& prepare);

  /// A connection for anything that changes the database.
  Lease writer();
  /// A connection for reading (waits while all are busy).
  Lease reader();
  /// A reader if one is free at once (SQLite only; never waits, never reconnects).
  std::optional<Lease> try_reader();

  /// The SQL the database speaks.
  [[nodiscard]] Dialect dialect() const { return dialect_; }

  /// Moves with every write lease on SQLite (see WriteGeneration); readers add the commits of
  /// other processes they notice. Not kept on PostgreSQL, where every connection writes.
  WriteGeneration& generation() { return generation_; }

  /// Readers to open by default: enough for every request worker to read at once.
  static constexpr std::size_t kDefaultReaders = 8;

 private:
  void give_back(Database* db, bool writer);

  Dialect dialect_;
  WriteGeneration generation_;
  /// SQLite's writer; none on PostgreSQL, where every connection writes.
  std::unique_ptr<Database> writer_;
  std::mutex write_mutex_;
  /// Checkpoints SQLite's log off the writer's thread (declared after the writer it watches).
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::vector<std::unique_ptr<Database>> readers_;
  std::mutex read_mutex_;
  std::condition_variable read_free_;
  std::vector<Database*> idle_;
};

}  // namespace banterly::db
