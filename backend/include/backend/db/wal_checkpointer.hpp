#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/db/sqlite_database.hpp"

namespace banterly::db {

/// Copies a SQLite database's write-ahead log back into the database file on a thread and
/// connection of its own, so that the writer's commits never wait for a checkpoint (copying the
/// pages and the two syncs). A commit stays exactly as durable: it is in the log either way.
///
/// Installed on the writer connection it replaces SQLite's automatic checkpoint, which runs on
/// the committing thread while every other write waits. The thread copies each time the log
/// has grown by the threshold, beside the writes. The log starts over from its beginning only
/// after a copy that caught up with the last commit, so once it holds a few thresholds the
/// thread copies what the writes added meanwhile (little) while holding the writer's lock.
/// Should the thread fall far behind, the writer checkpoints on its own again, so the log stays
/// bounded.
class WalCheckpointer {
 public:
  /// Log pages after which a checkpoint starts (SQLite's own default).
  static constexpr int kDefaultPages = 1000;

  /// Watches the commits of `writer` (the database at `path`), whose users hold `writer_lock`
  /// while they write; a checkpoint starts once the log holds `pages` pages. `writer` and
  /// `writer_lock` must outlive this object.
  WalCheckpointer(const std::string& path, SqliteDatabase& writer, std::mutex& writer_lock,
                  int pages = kDefaultPages);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  /// Checkpoints finished so far (successful or not).
  [[nodiscard]] std::uint64_t finished() const;
  /// Waits until at least `count` checkpoints have finished.
  void wait_finished(std::uint64_t count) const;

 private:
  static int on_commit(void* self, sqlite3* db, const char* name, int pages);
  void run();

  /// One passive checkpoint; yields the pages the log held (0 when it failed).
  int copy();

  SqliteDatabase& writer_;
  std::mutex& writer_lock_;
  SqliteDatabase conn_;
  const int pages_;
  /// The log size at which the writer next asks for a checkpoint (writer's thread only).
  int due_at_ = pages_;
  std::atomic<bool> due_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
  mutable std::condition_variable done_;
  bool stopping_ = false;
  std::uint64_t finished_ = 0;
  std::thread thread_;
};

}  // namespace banterly::db
