/*
 * Tests base64url encoding and decoding, random UUIDs, and query-string parsing and
 * percent-encoding. Each encoded value must decode back to its bytes, any text outside the
 * base64url alphabet or spelled non-canonically is refused, and UUIDs carry the version-four
 * layout.
 */
#include "backend/util/crypto.hpp"

#include <gtest/gtest.h>

#include "backend/util/text.hpp"

namespace banterly {
namespace {

TEST(Crypto, Base64urlRoundTripsAndRefusesOtherAlphabets) {
  std::string out;
  for (std::string bytes : {std::string(), std::string("\xfb\xff", 2), std::string("hello")}) {
    ASSERT_TRUE(base64url_decode(base64url_encode(bytes), out));
    EXPECT_EQ(out, bytes);
  }
  EXPECT_FALSE(base64url_decode("a+b/", out));
  EXPECT_FALSE(base64url_decode("a b", out));
}

// Regression test for #13: one value, one spelling.
TEST(Crypto, Base64urlRefusesNonCanonicalSpellings) {
  std::string out;
  ASSERT_TRUE(base64url_decode("aGk", out));  // "hi"
  // Padding, a last character with nonzero unused bits ("aGl" differs from "aGk" only there), a
  // lone character that cannot make a byte, and a trailing newline are each refused.
  for (const char* text : {"aGk=", "aGl", "aGk==", "aA==", "a", "aGk\n"}) {
    EXPECT_FALSE(base64url_decode(text, out)) << text;
  }
}

TEST(Crypto, MakesVersionFourUuids) {
  auto id = random_uuid();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  // The variant character of a version-four UUID is one of 8, 9, a or b.
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  EXPECT_NE(id, random_uuid());
}

TEST(Text, DecodesQueriesAndRefusesBrokenEscapes) {
  auto q = parse_query("a=1&b=x%20y+z&&c");
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (Params{{"a", "1"}, {"b", "x y z"}, {"c", ""}}));
  EXPECT_FALSE(parse_query("a=%2"));
  EXPECT_FALSE(parse_query("a=%zz"));
  // The slash is escaped, and "é" becomes its two UTF-8 bytes, each escaped on its own.
  EXPECT_EQ(percent_encode("a b/é"), "a%20b%2F%C3%A9");
}

}  // namespace
}  // namespace banterly
