#include "backend/auth/attempt_limiter.hpp"

#include <gtest/gtest.h>

namespace banterly::auth {
namespace {

// Small rules keep the cases short: 3 per account, refilled one a second; 5 per address.
AttemptLimiter limiter() { return AttemptLimiter({3, 1000}, {5, 1000}); }

TEST(AttemptLimiter, AllowsTheBurstThenTellsHowLongToWait) {
  auto l = limiter();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.charge("a@x", "1.1.1.1", 0)) << i;
  EXPECT_EQ(l.charge("a@x", "1.1.1.1", 0), 1);
  EXPECT_EQ(l.charge("a@x", "1.1.1.1", 400), 1);  // 0.4 regained: still a whole second to go
  EXPECT_FALSE(l.charge("a@x", "1.1.1.1", 1000));
  EXPECT_TRUE(l.charge("a@x", "1.1.1.1", 1000));
}

TEST(AttemptLimiter, LimitsAnAddressAcrossAccountsAndAccountsAcrossAddresses) {
  auto l = limiter();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(l.charge("a" + std::to_string(i), "1.1.1.1", 0));
  EXPECT_TRUE(l.charge("fresh", "1.1.1.1", 0));
  EXPECT_FALSE(l.charge("fresh", "2.2.2.2", 0));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.charge("b", std::to_string(i), 0));
  EXPECT_TRUE(l.charge("b", "9.9.9.9", 0));
}

TEST(AttemptLimiter, ARightPasswordGivesItsChargeBack) {
  auto l = limiter();
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(l.charge("a@x", "1.1.1.1", 0)) << i;
    l.refund("a@x", "1.1.1.1", 0);
  }
  // Refunds never raise a bucket past its burst.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.charge("a@x", "1.1.1.1", 0));
  EXPECT_TRUE(l.charge("a@x", "1.1.1.1", 0));
}

}  // namespace
}  // namespace banterly::auth
