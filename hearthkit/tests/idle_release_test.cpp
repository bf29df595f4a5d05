/*
 * Tests IdleReleasePolicy, which answers when a release is due after a burst of heavy input is
 * followed by quiet, or when the window is hidden. Under kRules, quiet means 4 s without input, a
 * burst is 3 heavy inputs, and releases must be at least 30 s apart. Each scenario plays a
 * timeline of steps through one policy. Only due() and hidden() can report a release, and every
 * step asserts whether it did. A separate test checks that next_check asks for a timer only once a
 * burst has happened, and then names the moment it is due.
 */
#include "hearthkit/idle_release.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace hearthkit {
namespace {

using std::chrono::milliseconds;
using TimePoint = IdleReleasePolicy::TimePoint;

constexpr IdleReleasePolicy::Rules kRules{
    .quiet = milliseconds(4000), .burst = 3, .min_gap = milliseconds(30000)};

// Times are offsets from the clock's epoch so scenarios read in plain milliseconds.
TimePoint at(int ms) { return TimePoint{} + milliseconds(ms); }

// One step of a scenario: input (heavy or light), a timer check, or the window being hidden.
struct Step {
  // Scroll feeds heavy input and Key light input; Check asks due() and Hide asks hidden().
  enum Kind { Scroll, Key, Check, Hide } kind;
  int ms;
  bool expect_release = false;
};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
};

// Lets gtest print a scenario by its name in failure messages.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class IdleReleaseScenarios : public testing::TestWithParam<Scenario> {};

TEST_P(IdleReleaseScenarios, ReleasesExactlyWhenExpected) {
  IdleReleasePolicy policy(kRules);
  for (const Step& step : GetParam().steps) {
    // Input steps never report a release, so their expectation keeps the default of false.
    bool released = false;
    switch (step.kind) {
      case Step::Scroll:
        policy.input(at(step.ms), true);
        break;
      case Step::Key:
        policy.input(at(step.ms), false);
        break;
      case Step::Check:
        released = policy.due(at(step.ms));
        break;
      case Step::Hide:
        released = policy.hidden(at(step.ms));
        break;
    }
    EXPECT_EQ(released, step.expect_release) << "at " << step.ms << " ms";
  }
}

// QuietAfterBurst: the last scroll at 200 plus 4000 of quiet makes 4200 due, and 4199 is not.
// InputKeepsItBusy: the key at 3000 moves quiet to 7000. NotTwiceWithinTheGap: a release at 4002
// allows the next one only from 4002 + 30000 = 34002. HiddenAfterAnyInput: hiding releases after
// even one key, but HiddenWithoutInput does not. HiddenTakesThePendingRelease: hiding uses up the
// burst's release, so no later check fires. HiddenRespectsTheGap: the hide at 6000 falls within
// the gap.
INSTANTIATE_TEST_SUITE_P(
    Policy, IdleReleaseScenarios,
    testing::Values(
        Scenario{"QuietAfterBurst",
                 {{Step::Scroll, 0},
                  {Step::Scroll, 100},
                  {Step::Scroll, 200},
                  {Step::Check, 4199},
                  {Step::Check, 4200, true}}},
        Scenario{"OncePerQuietPeriod",
                 {{Step::Scroll, 0},
                  {Step::Scroll, 1},
                  {Step::Scroll, 2},
                  {Step::Check, 5000, true},
                  {Step::Check, 9000},
                  {Step::Check, 60000}}},
        Scenario{"TooLittleScrolling", {{Step::Scroll, 0}, {Step::Scroll, 1}, {Step::Check, 9000}}},
        Scenario{
            "TypingIsNoBurst",
            {{Step::Key, 0}, {Step::Key, 1}, {Step::Key, 2}, {Step::Key, 3}, {Step::Check, 9000}}},
        Scenario{"InputKeepsItBusy",
                 {{Step::Scroll, 0},
                  {Step::Scroll, 1},
                  {Step::Scroll, 2},
                  {Step::Key, 3000},
                  {Step::Check, 4002},
                  {Step::Check, 7000, true}}},
        Scenario{"NotTwiceWithinTheGap",
                 {{Step::Scroll, 0},
                  {Step::Scroll, 1},
                  {Step::Scroll, 2},
                  {Step::Check, 4002, true},
                  {Step::Scroll, 5000},
                  {Step::Scroll, 5001},
                  {Step::Scroll, 5002},
                  {Step::Check, 9002},
                  {Step::Check, 34001},
                  {Step::Check, 34002, true}}},
        Scenario{"HiddenAfterAnyInput", {{Step::Key, 0}, {Step::Hide, 10, true}}},
        Scenario{"HiddenWithoutInput", {{Step::Hide, 10}}},
        Scenario{"HiddenTakesThePendingRelease",
                 {{Step::Scroll, 0},
                  {Step::Scroll, 1},
                  {Step::Scroll, 2},
                  {Step::Hide, 500, true},
                  {Step::Check, 5000}}},
        Scenario{"HiddenRespectsTheGap",
                 {{Step::Scroll, 0},
                  {Step::Scroll, 1},
                  {Step::Scroll, 2},
                  {Step::Check, 4002, true},
                  {Step::Key, 5000},
                  {Step::Hide, 6000},
                  {Step::Hide, 34002, true}}}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST(IdleReleasePolicy, NeedsNoTimerUntilABurst) {
  IdleReleasePolicy policy(kRules);
  EXPECT_FALSE(policy.next_check());
  policy.input(at(0), true);
  policy.input(at(10), false);
  EXPECT_FALSE(policy.next_check());
  policy.input(at(20), true);
  policy.input(at(30), true);
  // The key at 10 neither counts toward the burst nor resets it, so the heavy inputs at 0, 20 and
  // 30 complete it, and the last input at 30 plus 4000 gives 4030.
  EXPECT_EQ(policy.next_check(), at(4030));
  EXPECT_TRUE(policy.due(at(4030)));
  EXPECT_FALSE(policy.next_check());
  // A new burst soon after waits for the gap, not only for quiet.
  for (int ms : {5000, 5001, 5002}) policy.input(at(ms), true);
  // Quiet alone would fall at 9002, but the gap from the release at 4030 pushes the check to 4030
  // + 30000.
  EXPECT_EQ(policy.next_check(), at(34030));
}

}  // namespace
}  // namespace hearthkit
