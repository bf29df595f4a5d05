#include "chat/messages/commit_group.hpp"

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

void CommitGroup::run(const Write& write) {
  Job job{&write, nullptr};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&job);
  if (leading_) job.wake.wait(lock, [&] { return job.done || job.lead; });
  if (!job.done) {
    // This caller writes everything that is waiting, its own write included, in one
    // transaction; writes that arrive meanwhile wait for the next.
    leading_ = true;
    std::vector<Job*> jobs;
    jobs.swap(waiting_);
    lock.unlock();
    commit(jobs);
    lock.lock();
    for (auto* j : jobs) {
      j->done = true;
      if (j != &job) j->wake.notify_one();
    }
    leading_ = !waiting_.empty();
    if (leading_) {
      waiting_.front()->lead = true;
      waiting_.front()->wake.notify_one();
    }
  }
  lock.unlock();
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
      if (keep) tx.commit();
      return;  // otherwise the transaction rolls back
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
