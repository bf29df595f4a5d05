#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "backend/db/database.hpp"

namespace banterly::db {

/// Connections to one database file: one writer, taken by one thread at a time (SQLite writes
/// one transaction at a time anyway, and waiting on our own lock is cheaper than SQLite's
/// sleeping busy handler), and several readers, which WAL lets run beside the writer and each
/// other. Each connection keeps its own prepared statements.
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

  /// Opens the writer (creating the file when needed) and `readers` reader connections.
  /// `prepare` runs on the writer first (migrations), before the readers open.
  template <class Prepare>
  Pool(const std::string& path, std::size_t readers, Prepare&& prepare)
      : writer_(std::make_unique<Database>(path)) {
    prepare(*writer_);
    for (std::size_t i = 0; i < readers; ++i) {
      readers_.push_back(std::make_unique<Database>(path));
      idle_.push_back(readers_.back().get());
    }
  }

  /// The writer connection, for anything that changes the database.
  Lease writer() {
    write_mutex_.lock();
    return Lease(this, writer_.get(), true);
  }

  /// A reader connection (waits while all are busy).
  Lease reader() {
    if (readers_.empty()) return writer();
    std::unique_lock lock(read_mutex_);
    read_free_.wait(lock, [&] { return !idle_.empty(); });
    auto* db = idle_.back();
    idle_.pop_back();
    return Lease(this, db, false);
  }

  /// Readers to open by default: enough for every request worker to read at once.
  static constexpr std::size_t kDefaultReaders = 8;

 private:
  void give_back(Database* db, bool writer) {
    if (writer) {
      write_mutex_.unlock();
      return;
    }
    {
      std::lock_guard lock(read_mutex_);
      idle_.push_back(db);
    }
    read_free_.notify_one();
  }

  std::unique_ptr<Database> writer_;
  std::mutex write_mutex_;
  std::vector<std::unique_ptr<Database>> readers_;
  std::mutex read_mutex_;
  std::condition_variable read_free_;
  std::vector<Database*> idle_;
};

}  // namespace banterly::db
