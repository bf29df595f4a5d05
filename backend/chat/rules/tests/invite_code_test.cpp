/*
 * Tests invite codes and tokens. Generated codes must have the grouped shape and read back
 * unchanged through check_invite_code. Typed codes are canonicalised or refused with 400. Unknown
 * codes and tokens answer 404, and make_invite_token yields long, distinct, URL-safe strings.
 */
#include "chat/rules/invite_code.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace banterly::chat::rules {
namespace {

// Three hyphen-separated groups of four digits or upper-case letters; the ranges leave out I, L, O
// and U.
const std::regex kCodeShape("[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}");

TEST(InviteRules, NewCodesAreCanonicalAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string code = make_invite_code();
    EXPECT_TRUE(std::regex_match(code, kCodeShape)) << code;
    // A canonical code must come back unchanged from the checker, not just be accepted.
    EXPECT_EQ(*check_invite_code(code), code);
    seen.insert(code);
  }
  // Any repeat among the 200 draws shrinks the set and fails the test.
  EXPECT_EQ(seen.size(), 200u);
}

struct TypedCode {
  const char* typed;
  const char* canonical;  // empty when refused
};

class TypedInviteCode : public testing::TestWithParam<TypedCode> {};

TEST_P(TypedInviteCode, ReadsAsItsCanonicalForm) {
  // checked is tested for truth and dereferenced for the canonical string, or asked for its
  // refusal when it fails.
  auto checked = check_invite_code(GetParam().typed);
  if (std::string_view(GetParam().canonical).empty()) {
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.refusal().status, 400);
  } else {
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, GetParam().canonical);
  }
}

INSTANTIATE_TEST_SUITE_P(InviteRules, TypedInviteCode,
                         testing::Values(TypedCode{"K7M3-QX9P-2HJD", "K7M3-QX9P-2HJD"},
                                         TypedCode{"k7m3qx9p2hjd", "K7M3-QX9P-2HJD"},
                                         TypedCode{"k7m3 qx9p 2hjd", "K7M3-QX9P-2HJD"},
                                         TypedCode{"OIL0-0000-0000", "0110-0000-0000"},
                                         TypedCode{"K7M3-QX9P-2HJ", ""},
                                         TypedCode{"K7M3-QX9P-2HJDX", ""},
                                         TypedCode{"U7M3-QX9P-2HJD", ""},
                                         TypedCode{"K7M3-QX9P-2HJ%", ""}, TypedCode{"", ""}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(InviteRules, UnknownCodesAndTokensAreNotFound) {
  EXPECT_EQ(unknown_invite_code().status, 404);
  EXPECT_EQ(unknown_invite_token().status, 404);
}

TEST(InviteRules, TokensAreLongUrlSafeAndDiffer) {
  // Exactly 43 characters from the URL-safe base64 alphabet, with no padding.
  const std::regex shape("[A-Za-z0-9_-]{43}");
  std::string a = make_invite_token(), b = make_invite_token();
  EXPECT_TRUE(std::regex_match(a, shape)) << a;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace banterly::chat::rules
