#include "chat/rules/text.hpp"

#include <gtest/gtest.h>

namespace banterly::chat::rules {
namespace {

TEST(TextRules, CountsUtf16UnitsLikeJavaScript) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("\u00e9"), 1u);
  EXPECT_EQ(utf16_length("\u65e5"), 1u);
  EXPECT_EQ(utf16_length("\U0001F600"), 2u);
  // Each byte of a broken sequence counts once, as its replacement character would.
  EXPECT_EQ(utf16_length("\xC3"), 1u);
  EXPECT_EQ(utf16_length("a\xE2\x82"), 3u);
  EXPECT_EQ(utf16_length("\xED\xA0\x80"), 3u);  // an encoded surrogate is not a character
}

TEST(TextRules, TrimsJavaScriptWhiteSpace) {
  EXPECT_EQ(trim_js("  a b \n"), "a b");
  EXPECT_EQ(trim_js("\u00a0\u2003x\u3000\ufeff"), "x");
  EXPECT_EQ(trim_js(" \t "), "");
  EXPECT_EQ(trim_js("\u200bx"), "\u200bx");  // a zero-width space is not white space
}

}  // namespace
}  // namespace banterly::chat::rules
