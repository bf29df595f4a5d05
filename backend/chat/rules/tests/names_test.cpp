/*
 * Tests the name and short-text rules. normalise_channel_name rewrites typed text, and
 * check_channel_name accepts only names already in that normal form, reporting the first rule
 * broken. Space and hub names are trimmed and limited in UTF-16 units. Blank descriptions and
 * topics become nullopt, space colors must come from kSpaceColors, and emails are trimmed,
 * lower-cased and shape-checked.
 */
#include "chat/rules/names.hpp"

#include <gtest/gtest.h>

namespace banterly::chat::rules {
namespace {

struct NormaliseRow {
  const char* typed;
  const char* normalised;
};

class ChannelNameNormalisation : public testing::TestWithParam<NormaliseRow> {};

TEST_P(ChannelNameNormalisation, RewritesAsTheNameFieldDoes) {
  EXPECT_EQ(normalise_channel_name(GetParam().typed), GetParam().normalised);
}

// ASCII letters are lowered, each white-space run becomes one hyphen, hyphens and underscores
// stay, and other characters are dropped. That is why "a - b" gives three hyphens and a leading
// space gives a leading hyphen. The two non-ASCII capitals in the Istanbul row come out as plain i
// and k, and text with no ASCII letters becomes empty.
INSTANTIATE_TEST_SUITE_P(
    NameRules, ChannelNameNormalisation,
    testing::Values(NormaliseRow{"Q3 Budget", "q3-budget"},
                    NormaliseRow{"Caf\u00e9 Talk", "caf-talk"}, NormaliseRow{"a - b", "a---b"},
                    NormaliseRow{" Launch  Plans!", "-launch-plans"},
                    NormaliseRow{"tabs\t\nand\u00a0\u3000spaces", "tabs-and-spaces"},
                    // White space is merged before other characters are dropped.
                    NormaliseRow{"a \u00e9 b", "a--b"},
                    NormaliseRow{"snake_case-ok", "snake_case-ok"},
                    NormaliseRow{"\u0130stanbul \u212Aelvin", "istanbul-kelvin"},
                    NormaliseRow{"\u65e5\u672c", ""}, NormaliseRow{"", ""}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

struct NameRow {
  const char* name;
  const char* error;  // empty when accepted
};

class ChannelNameCheck : public testing::TestWithParam<NameRow> {};

// An accepted name comes back unchanged. A refused one carries a 400 whose text names the rule it
// broke.
TEST_P(ChannelNameCheck, AcceptsOnlyNormalNamesThatStartWell) {
  auto checked = check_channel_name(GetParam().name);
  if (std::string_view(GetParam().error).empty()) {
    ASSERT_TRUE(checked) << checked.refusal().error;
    EXPECT_EQ(*checked, GetParam().name);
  } else {
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.refusal(), bad_request(GetParam().error));
  }
}

const char* kChars =
    "Channel names can only use lower-case letters, numbers, hyphens and underscores.";

// Emptiness is reported first, then a bad first character, then disallowed characters, then
// length. So "_x" fails on its start even though underscores are allowed later. The last two rows
// differ by one "a" across the 80-character limit.
INSTANTIATE_TEST_SUITE_P(
    NameRules, ChannelNameCheck,
    testing::Values(
        NameRow{"general", ""}, NameRow{"q3-budget", ""}, NameRow{"2026_plans", ""},
        NameRow{"", "Give the channel a name."},
        NameRow{"-launch-plans", "Channel names start with a letter or a number."},
        NameRow{"_x", "Channel names start with a letter or a number."}, NameRow{"General", kChars},
        NameRow{"caf\u00e9", kChars}, NameRow{"a b", kChars},
        NameRow{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                ""},
        NameRow{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                "Channel names can be up to 80 characters."}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(NameRules, DuplicateChannelNamesConflict) {
  // The conflict text embeds the name after a '#'.
  EXPECT_EQ(duplicate_channel_name("general"),
            conflict("There's already a channel called #general in this space."));
}

TEST(NameRules, SpaceAndHubNamesAreTrimmedAndBounded) {
  EXPECT_EQ(*check_space_name("  Acme  "), "Acme");
  // The trim uses JavaScript white space, so a no-break space alone counts as blank.
  EXPECT_EQ(check_space_name(" \u00a0 ").refusal(), bad_request("Give the space a name."));
  EXPECT_TRUE(check_space_name(std::string(80, 'x')));
  EXPECT_EQ(check_space_name(std::string(81, 'x')).refusal().error,
            "Space names can be up to 80 characters.");
  // 40 emoji are 80 UTF-16 units: at the limit, as the UI's field counts.
  std::string emoji;
  for (int i = 0; i < 40; ++i) emoji += "\U0001F680";
  EXPECT_TRUE(check_hub_name(emoji));
  EXPECT_FALSE(check_hub_name(emoji + "x"));
  EXPECT_EQ(check_hub_name("").refusal().error, "Give the hub a name.");
}

// Descriptions and topics are trimmed, and blank becomes nullopt rather than an error. The limits
// are 500 and 250 characters.
TEST(NameRules, BlankDescriptionsAndTopicsAreNone) {
  EXPECT_EQ(*check_hub_description("   "), std::nullopt);
  EXPECT_EQ(*check_hub_description(" Sales team "), "Sales team");
  EXPECT_FALSE(check_hub_description(std::string(501, 'd')));
  EXPECT_TRUE(check_hub_description(std::string(500, 'd')));
  EXPECT_EQ(*check_topic(""), std::nullopt);
  EXPECT_TRUE(check_topic(std::string(250, 't')));
  EXPECT_EQ(check_topic(std::string(251, 't')).refusal().error,
            "Topics can be up to 250 characters.");
}

// Only exact palette entries pass. Another name, different case, an empty string or a hex value
// all get the same refusal.
TEST(NameRules, SpaceColorsAreTheEightOfThePalette) {
  for (auto color : kSpaceColors) EXPECT_TRUE(check_space_color(color)) << color;
  for (const char* bad : {"red", "Forest", "", "#006b40"}) {
    EXPECT_EQ(check_space_color(bad).refusal(),
              bad_request("Choose one of the eight space colors."));
  }
}

// The address is trimmed and lower-cased. It must have one '@' with text before it and a domain
// containing a dot with text on both sides. Inner spaces are refused, and a 255-character address
// is refused by a length cap.
TEST(NameRules, EmailsAreTrimmedLowerCasedAndShapeChecked) {
  EXPECT_EQ(*check_email("  Kim@Example.COM "), "kim@example.com");
  EXPECT_TRUE(check_email("a@b.co"));
  EXPECT_TRUE(check_email("a@b.c."));  // a dot with text on both sides is enough
  for (const char* bad :
       {"", "kim", "kim@", "@example.com", "kim@example", "kim@.com", "kim@example.",
        "k im@example.com", "kim@@example.com", "kim@exa@mple.com"}) {
    EXPECT_FALSE(check_email(bad)) << bad;
  }
  EXPECT_EQ(check_email("x").refusal().error, "Please enter a valid email address.");
  EXPECT_FALSE(check_email(std::string(250, 'a') + "@b.co"));
}

}  // namespace
}  // namespace banterly::chat::rules
