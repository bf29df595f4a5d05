/*
 * Runs submitted callables on a fixed set of threads sharing one mutex-guarded queue, refusing new
 * work once max_queued items wait or the pool has stopped. Workers sleep on a condition variable
 * until work or stop arrives; stop discards queued work instead of running it, then joins every
 * thread.
 */
#include "backend/util/work_pool.hpp"

#include <algorithm>

namespace banterly {

WorkPool::WorkPool(std::size_t threads, std::size_t max_queued) : max_queued_(max_queued) {
  // At least one thread starts, so threads = 0 still runs work.
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
    threads_.emplace_back([this] { run(); });
  }
}

WorkPool::~WorkPool() { stop(); }

bool WorkPool::submit(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || queue_.size() >= max_queued_) return false;
    queue_.push_back(std::move(work));
  }
  // Notified after unlocking, so the woken worker need not wait for the mutex.
  wake_.notify_one();
  return true;
}

void WorkPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  // Destroyed outside the lock: dropping work may release what it held.
}

void WorkPool::run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      // Stop wins over queued work: a worker exits even if items remain.
      if (stopped_) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

}  // namespace banterly
