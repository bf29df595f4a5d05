#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "backend/db/pool.hpp"

namespace banterly::chat::messages {

/// Writes of many callers committed together. A caller's write runs in a savepoint of a shared
/// transaction on the writer connection; writes that arrive while one transaction is being
/// written wait and go into the next one. Every caller returns only after the transaction that
/// holds its write is committed, so an answered write is as durable as one committed alone;
/// a write that is undone or fails leaves nothing behind and does not touch the others.
class CommitGroup {
 public:
  /// What a write does on the connection; false undoes it (its savepoint is rolled back).
  using Write = std::function<bool(db::Database&)>;
  /// Runs on the connection after the writes of a transaction, just before it commits; what it
  /// throws fails every write of the transaction.
  using BeforeCommit = std::function<void(db::Database&)>;

  explicit CommitGroup(db::Pool& pool, BeforeCommit before_commit = {})
      : pool_(pool), before_commit_(std::move(before_commit)) {}

  /// Runs `write` and returns once it is committed (or undone). Rethrows what `write` threw, or
  /// what failed the commit of its transaction (then nothing of it was stored).
  void run(const Write& write);

 private:
  enum State : std::uint32_t { kWaiting, kLead, kDone };
  struct Job {
    const Write* write;
    std::exception_ptr error;
    /// Changed once by another thread (to lead or to done), which then wakes the caller.
    std::atomic<std::uint32_t> state{kWaiting};
  };

  /// Writes one transaction with `jobs` (the leader's thread, without the lock).
  void commit(const std::vector<Job*>& jobs);
  /// Sets `job`'s state and wakes its caller: one wake-up per waiting caller, outside the lock,
  /// so a woken caller never waits again for the lock its waker still holds.
  static void hand(Job& job, State state);
  static void await(Job& job);

  db::Pool& pool_;
  BeforeCommit before_commit_;
  std::mutex mutex_;
  std::vector<Job*> waiting_;
  bool leading_ = false;
};

}  // namespace banterly::chat::messages
