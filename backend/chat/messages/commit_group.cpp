#include "chat/messages/commit_group.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace banterly::chat::messages {

namespace {

// A transaction command: SQLite keeps it compiled; PostgreSQL runs it as it is.
void run_command(db::Database& conn, std::string_view sql) {
  if (conn.dialect() == db::Dialect::Sqlite) {
    conn.prepare(sql).run();
  } else {
    conn.exec(sql);
  }
}

}  // namespace

void CommitGroup::hand(Job& job, State state) {
  job.state.store(state, std::memory_order_release);
  // The caller may already have seen the new state and returned: waking an address that is no
  // longer waited on is harmless (the kernel only looks the address up), as with a mutex that
  // is destroyed right after its unlock.
  ::syscall(SYS_futex, &job.state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void CommitGroup::await(Job& job) {
  while (job.state.load(std::memory_order_acquire) == kWaiting) {
    // Sleeps only while the state is still "waiting"; a change and its wake-up in between make
    // the call return at once.
    ::syscall(SYS_futex, &job.state, FUTEX_WAIT_PRIVATE, kWaiting, nullptr, nullptr, 0);
  }
}

void CommitGroup::run(const Write& write) {
  Job job{&write, nullptr};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&job);
  if (leading_) {
    lock.unlock();
    await(job);
    if (job.state.load(std::memory_order_acquire) == kDone) {
      if (job.error) std::rethrow_exception(job.error);
      return;
    }
    lock.lock();
  }
  // This caller writes everything that is waiting, its own write included, in one transaction;
  // writes that arrive meanwhile wait for the next.
  leading_ = true;
  std::vector<Job*> jobs;
  jobs.swap(waiting_);
  lock.unlock();
  commit(jobs);
  lock.lock();
  Job* next = nullptr;
  leading_ = !waiting_.empty();
  if (leading_) next = waiting_.front();
  lock.unlock();
  // The next transaction starts before the callers of this one are woken.
  if (next) hand(*next, kLead);
  for (auto* j : jobs) {
    if (j != &job) hand(*j, kDone);
  }
  if (job.error) std::rethrow_exception(job.error);
}

void CommitGroup::commit(const std::vector<Job*>& jobs) {
  try {
    auto lease = pool_.writer();
    auto& conn = *lease;
    db::Transaction tx(conn);
    if (jobs.size() == 1) {
      // Alone, the write is the transaction: no savepoint needed.
      auto* job = jobs.front();
      bool keep = false;
      try {
        keep = (*job->write)(conn);
      } catch (...) {
        job->error = std::current_exception();
      }
      if (!keep) return;  // the transaction rolls back
      if (before_commit_) before_commit_(conn);
      tx.commit();
      return;
    }
    for (auto* job : jobs) {
      run_command(conn, "SAVEPOINT one_write");
      bool keep = false;
      try {
        keep = (*job->write)(conn);
      } catch (...) {
        job->error = std::current_exception();
      }
      // A failed undo leaves the transaction in doubt: then none of its writes is committed.
      if (!keep) run_command(conn, "ROLLBACK TO one_write");
      run_command(conn, "RELEASE one_write");
    }
    if (before_commit_) before_commit_(conn);
    tx.commit();
  } catch (...) {
    // Nothing of this transaction is stored: every write in it reports the failure.
    auto error = std::current_exception();
    for (auto* job : jobs) {
      if (!job->error) job->error = error;
    }
  }
}

}  // namespace banterly::chat::messages
