#pragma once

#include <chrono>
#include <optional>

namespace hearthkit {

/// When a window's web process is asked to give back memory it no longer uses: once the page has
/// gone quiet after heavy work, or when the window is hidden or loses focus after any work.
/// Giving memory back stalls the page's thread for tens of milliseconds and drops its compiled
/// scripts, so it happens only while nobody uses the page, at most once per quiet period and
/// never twice within `min_gap`. Times come from the caller, which keeps this testable.
class IdleReleasePolicy {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  struct Rules {
    /// No input for this long counts as the page having gone quiet.
    std::chrono::milliseconds quiet{4000};
    /// Heavy input events (scrolling, which makes a timeline build rows) that count as a burst.
    int burst = 40;
    /// The shortest time between two releases.
    std::chrono::milliseconds min_gap{30000};
  };

  IdleReleasePolicy() = default;
  explicit IdleReleasePolicy(Rules rules) : rules_(rules) {}

  /// Input reached the page at `now`; `heavy` for scrolling.
  void input(TimePoint now, bool heavy);

  /// When to call `due` next, or nothing when no release is pending (no timer needed then).
  [[nodiscard]] std::optional<TimePoint> next_check() const;

  /// Whether to release now because the page went quiet after a burst; a yes counts as done.
  [[nodiscard]] bool due(TimePoint now);

  /// Whether to release now because the window was hidden or lost focus after any input since
  /// the last release; a yes counts as done.
  [[nodiscard]] bool hidden(TimePoint now);

 private:
  [[nodiscard]] bool gap_passed(TimePoint now) const;
  void released(TimePoint now);

  Rules rules_{};
  int heavy_ = 0;
  int inputs_ = 0;
  TimePoint last_input_{};
  std::optional<TimePoint> last_release_;
};

}  // namespace hearthkit
