#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace banterly::chat::messages {

/// Runs work when it falls due: asks when the next item is due, sleeps until then (or until
/// woken by new work, or at most `idle`), and hands the current time to `run_due`. The clock is
/// injected, so tests drive `poll` with a time they control instead of starting the thread.
class Scheduler {
 public:
  /// Milliseconds since the Unix epoch.
  using Clock = std::function<std::int64_t()>;
  /// When the earliest waiting item is due, if any.
  using NextDue = std::function<std::optional<std::int64_t>()>;
  /// Does everything due at the given time.
  using RunDue = std::function<void(std::int64_t now)>;

  Scheduler(Clock clock, NextDue next_due, RunDue run_due,
            std::chrono::milliseconds idle = std::chrono::seconds(30));
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Runs the due work once if anything is due now; true when it ran. `always` runs it anyway
  /// (for periodic work such as digests).
  bool poll(bool always = false);

  /// Starts the background thread.
  void start();
  /// Stops and joins the background thread; work in progress finishes first.
  void stop();
  /// Tells the thread that new work may be due sooner than it planned.
  void wake();

 private:
  void loop();

  Clock clock_;
  NextDue next_due_;
  RunDue run_due_;
  std::chrono::milliseconds idle_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  bool woken_ = false;
  std::thread thread_;
};

}  // namespace banterly::chat::messages
