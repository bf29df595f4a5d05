#include "backend/db/wal_checkpointer.hpp"

namespace banterly::db {

namespace {

// Log sizes, in thresholds: from the first the thread finishes its copy while holding the
// writer's lock, so that the log starts over; from the second the writer copies by itself.
constexpr int kFinishFactor = 4;
constexpr int kFallbackFactor = 16;

}  // namespace

WalCheckpointer::WalCheckpointer(const std::string& path, SqliteDatabase& writer,
                                 std::mutex& writer_lock, int pages)
    : writer_(writer), writer_lock_(writer_lock), conn_(path), pages_(pages) {
  thread_ = std::thread([this] { run(); });
  // Replaces SQLite's automatic checkpoint on this connection (the same hook).
  sqlite3_wal_hook(writer_.handle(), &WalCheckpointer::on_commit, this);
}

WalCheckpointer::~WalCheckpointer() {
  sqlite3_wal_autocheckpoint(writer_.handle(), pages_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

int WalCheckpointer::on_commit(void* self, sqlite3* db, const char* name, int pages) {
  // Runs on the writer's thread, after each commit, so `due_at_` needs no lock.
  auto* me = static_cast<WalCheckpointer*>(self);
  if (pages < me->due_at_ - me->pages_) me->due_at_ = me->pages_;  // the log started over
  if (pages < me->due_at_) return SQLITE_OK;
  me->due_at_ = pages + me->pages_;
  if (pages >= me->pages_ * kFallbackFactor) {
    // The thread cannot keep up (or its checkpoints keep failing): copy what can be copied here,
    // as SQLite would, rather than let the log grow without end.
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
  }
  if (!me->due_.exchange(true)) {
    // Taking the lock orders this wake-up after the thread's check of `due_`.
    { std::lock_guard lock(me->mutex_); }
    me->wake_.notify_one();
  }
  return SQLITE_OK;
}

void WalCheckpointer::run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || due_.load(); });
      if (stopping_) return;
    }
    due_ = false;
    if (copy() >= pages_ * kFinishFactor) {
      // Writes went on meanwhile, so the copy is not complete, and only a complete one lets the
      // next write start the log over: copy what they added (little) while none can commit.
      std::lock_guard writing(writer_lock_);
      copy();
    }
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    done_.notify_all();
  }
}

int WalCheckpointer::copy() {
  // PASSIVE copies what no reader still needs and never waits for the writer or the readers. A
  // failure (the disk, say) leaves the log as it is; the next commit past the threshold tries
  // again.
  int log = 0;
  int copied = 0;
  if (sqlite3_wal_checkpoint_v2(conn_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log,
                                &copied) != SQLITE_OK) {
    return 0;
  }
  return log;
}

std::uint64_t WalCheckpointer::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void WalCheckpointer::wait_finished(std::uint64_t count) const {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return finished_ >= count; });
}

}  // namespace banterly::db
