#pragma once

#include <condition_variable>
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

  explicit CommitGroup(db::Pool& pool) : pool_(pool) {}

  /// Runs `write` and returns once it is committed (or undone). Rethrows what `write` threw, or
  /// what failed the commit of its transaction (then nothing of it was stored).
  void run(const Write& write);

 private:
  struct Job {
    const Write* write;
    std::exception_ptr error;
    bool done = false;
    bool lead = false;  ///< this caller writes the next transaction
    std::condition_variable wake;
  };

  /// Writes one transaction with `jobs` (the leader's thread, without the lock).
  void commit(const std::vector<Job*>& jobs);

  db::Pool& pool_;
  std::mutex mutex_;
  std::vector<Job*> waiting_;
  bool leading_ = false;
};

}  // namespace banterly::chat::messages
