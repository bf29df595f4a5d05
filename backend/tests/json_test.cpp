/*
 * Tests the JSON parser's nesting limit and the UTF-8 text check. Input nested deeper than
 * kMaxJsonDepth, whether arrays, objects or left unclosed, parses as discarded. Brackets inside
 * strings are not counted toward the depth. is_clean_text accepts only well-formed UTF-8 without
 * NUL.
 */
#include "backend/util/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace banterly {
namespace {

// Builds depth openers followed by depth closers; for example nested(2, "[", "]") gives "[[]]".
std::string nested(int depth, const char* open, const char* close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Regression test for #13: a value nested 100,000 deep overflowed the stack when copied.
TEST(ParseJson, RefusesNestingPastTheLimitBeforeBuildingAnything) {
  // Exactly kMaxJsonDepth levels parse; one more is refused.
  EXPECT_TRUE(parse_json(nested(kMaxJsonDepth, "[", "]")).is_array());
  for (const auto& text :
       {nested(kMaxJsonDepth + 1, "[", "]"), nested(100000, "[", "]"),
        "{\"data\":" + nested(100000, "{\"a\":", "}") + "0" + "}", nested(100000, "[", "")}) {
    EXPECT_TRUE(parse_json(text).is_discarded()) << text.substr(0, 20);
  }
}

TEST(ParseJson, CountsOnlyBracketsOutsideStrings) {
  // The string value holds 1000 "[", an escaped quote and one more "[", which is 1002 characters
  // once decoded.
  auto text = "{\"a\":\"" + std::string(1000, '[') + "\\\"[\"}";
  auto v = parse_json(text);
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v["a"].get<std::string>().size(), 1002u);
  EXPECT_TRUE(parse_json("{\"a\": ").is_discarded());
}

TEST(CleanText, AcceptsUtf8AndRefusesEverythingElse) {
  struct Case {
    std::string text;
    bool clean;
  };
  // The cases cover NUL, a stray continuation byte, truncated sequences, an overlong form,
  // surrogates and code points past the Unicode range.
  for (const auto& c : std::vector<Case>{
           {"", true},
           {"plain", true},
           {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
           {std::string("a\0b", 3), false},
           {"\xFF", false},
           {"\xC3", false},
           {"ab\xE2\x82", false},
           {"\xC0\xAF", false},          // overlong "/"
           {"\xED\xA0\x80", false},      // a UTF-16 surrogate
           {"\xF4\x90\x80\x80", false},  // past U+10FFFF
           {"\x80", false},
       }) {
    EXPECT_EQ(is_clean_text(c.text), c.clean) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace banterly
