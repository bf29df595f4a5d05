/*
 * Decides when a release is due from input counts and times. Once enough heavy inputs have
 * arrived, a release falls due after a quiet period following the last input, and no sooner than a
 * minimum gap after the previous release. Hiding releases whenever any input came in since then
 * and the gap has passed. Every release resets both counts.
 */
#include "hearthkit/idle_release.hpp"

#include <algorithm>

namespace hearthkit {

void IdleReleasePolicy::input(TimePoint now, bool heavy) {
  ++inputs_;
  if (heavy) ++heavy_;
  last_input_ = std::max(last_input_, now);
}

// Example: quiet 2s, min_gap 10s, last input at 5s and last release at 1s give max(7s, 11s) = 11s.
std::optional<IdleReleasePolicy::TimePoint> IdleReleasePolicy::next_check() const {
  if (heavy_ < rules_.burst) return std::nullopt;
  TimePoint at = last_input_ + rules_.quiet;
  if (last_release_) at = std::max(at, *last_release_ + rules_.min_gap);
  return at;
}

bool IdleReleasePolicy::due(TimePoint now) {
  const auto at = next_check();
  if (!at || now < *at) return false;
  released(now);
  return true;
}

bool IdleReleasePolicy::hidden(TimePoint now) {
  if (inputs_ == 0 || !gap_passed(now)) return false;
  released(now);
  return true;
}

bool IdleReleasePolicy::gap_passed(TimePoint now) const {
  return !last_release_ || now - *last_release_ >= rules_.min_gap;
}

void IdleReleasePolicy::released(TimePoint now) {
  heavy_ = 0;
  inputs_ = 0;
  last_release_ = now;
}

}  // namespace hearthkit
