#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace banterly {

/// A few threads of its own for slow work (password hashing) with a bounded queue: such work
/// then neither holds up the request threads nor piles up without end.
class WorkPool {
 public:
  WorkPool(std::size_t threads, std::size_t max_queued);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  /// Queues `work`; false (and nothing queued) when the queue is full or the pool stopped.
  /// `work` must not throw.
  bool submit(std::function<void()> work);

  /// Drops the queued work, lets running work finish and ends the threads.
  void stop();

 private:
  void run();

  std::size_t max_queued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace banterly
