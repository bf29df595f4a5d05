/*
 * Tests parse_version against semantic-version precedence. Each core number compares numerically,
 * and a pre-release ranks below its release. Pre-release identifiers compare numerically when all
 * digits and as text otherwise, with numeric below alphanumeric and a shorter list below a longer
 * one. Build metadata is ignored when comparing, the original text is kept, and invalid text is
 * refused with a message that quotes it.
 */
#include "hearthkit/services/version.hpp"

#include <gtest/gtest.h>

namespace hearthkit {
namespace {

struct Ordered {
  const char* lower;
  const char* higher;
};

class VersionOrder : public ::testing::TestWithParam<Ordered> {};

// Both directions are checked, so operator< and operator> must agree.
TEST_P(VersionOrder, RanksByPrecedence) {
  auto lower = parse_version(GetParam().lower);
  auto higher = parse_version(GetParam().higher);
  ASSERT_TRUE(lower.ok()) << lower.error().message;
  ASSERT_TRUE(higher.ok()) << higher.error().message;
  EXPECT_LT(*lower, *higher);
  EXPECT_GT(*higher, *lower);
}

// "alpha.1" below "alpha.beta" shows numeric identifiers ranking below alphanumeric ones. "beta.2"
// below "beta.11" shows digits compared as numbers.
INSTANTIATE_TEST_SUITE_P(Versions, VersionOrder,
                         ::testing::Values(Ordered{"2026.1116.2147", "2026.1116.2148"},
                                           Ordered{"2026.1116.2147", "2026.1117.0"},
                                           Ordered{"2026.1116.2147", "2027.0.0"},
                                           Ordered{"1.9.0", "1.10.0"},  // numbers, not texts
                                           Ordered{"1.0.0-alpha", "1.0.0"},
                                           Ordered{"1.0.0-alpha", "1.0.0-alpha.1"},
                                           Ordered{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                                           Ordered{"1.0.0-beta.2", "1.0.0-beta.11"},
                                           Ordered{"1.0.0-rc.1", "1.0.0"}));

TEST(ParseVersion, IgnoresBuildMetadataWhenComparing) {
  EXPECT_EQ(*parse_version("2026.1116.2147+build.7"), *parse_version("2026.1116.2147"));
}

TEST(ParseVersion, KeepsTheText) { EXPECT_EQ(parse_version("1.2.3-rc.1")->text(), "1.2.3-rc.1"); }

class InvalidVersion : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidVersion, IsRefusedWithItsText) {
  auto version = parse_version(GetParam());
  ASSERT_FALSE(version.ok());
  EXPECT_EQ(version.error().message, "`" + std::string(GetParam()) + "` is not a semantic version");
}

// These are refused: leading zeros, empty pre-release or build parts, a "v" prefix, missing or
// extra core parts, and a core number too large to hold.
INSTANTIATE_TEST_SUITE_P(Texts, InvalidVersion,
                         ::testing::Values("", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.x",
                                           "1.2.3-", "1.2.3-01", "1.2.3+", "1..3",
                                           "99999999999999999999.0.0"));

}  // namespace
}  // namespace hearthkit
