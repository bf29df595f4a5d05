/*
 * Tests parse_url_list: a JSON array of absolute URLs, the empty array included, is accepted, and
 * any other payload yields nullopt.
 */
#include "focus.hpp"

#include <gtest/gtest.h>

namespace banterly {
namespace {

TEST(ParseUrlListTest, AcceptsArraysOfAbsoluteUrls) {
  const auto urls = parse_url_list(
      R"(["banterly-desktop://auth/callback?code=1", "banterly-desktop://other/path"])");
  ASSERT_TRUE(urls.has_value());
  EXPECT_EQ(urls->size(), 2U);
  EXPECT_TRUE(parse_url_list("[]").has_value());
}

TEST(ParseUrlListTest, RejectsMalformedPayloads) {
  // Each payload breaks one rule: not JSON, not an array, a non-string element, no scheme, a
  // space, a scheme starting with a digit, or one bad element among good ones.
  for (const char* payload : {"", "not json", "{}", "\"banterly-desktop://x\"", "[1]",
                              R"(["relative/path"])", R"(["://nothing"])", R"(["has space:x y"])",
                              R"(["banterly-desktop://ok", 3])", R"(["1http://x"])"}) {
    SCOPED_TRACE(payload);
    EXPECT_FALSE(parse_url_list(payload).has_value());
  }
}

}  // namespace
}  // namespace banterly
