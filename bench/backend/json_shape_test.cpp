/*
 * Tests count_object_items against a table of named inputs, each holding the text and its expected
 * count, or nullopt when the input must be refused. Two more tests cover nesting far past the
 * depth bound and prefixes of a large answer built by a full JSON library.
 */
#include "json_shape.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace bench {
namespace {

struct Case {
  const char* name;
  std::string text;
  std::optional<std::size_t> items;
};

// A parameterised fixture with no state of its own.
class CountObjectItems : public ::testing::TestWithParam<Case> {};

TEST_P(CountObjectItems, CountsOnlyArraysOfObjects) {
  // Streaming the text makes a failing case show its input.
  EXPECT_EQ(count_object_items(GetParam().text), GetParam().items) << GetParam().text;
}

// The name lambda turns each case's name into its test name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CountObjectItems,
    ::testing::Values(
        Case{"empty_array", "[]", 0}, Case{"spaced_empty", " [ \n] \t", 0},
        Case{"one_empty_object", "[{}]", 1},
        Case{"nested_items_count_once", R"([{"a":[{"b":{}}],"c":{"d":[1,2]}},{"e":null}])", 2},
        Case{"every_value_kind",
             R"([{"s":"x\"\\\/\b\f\n\r\tq\u00e9","i":-12,"f":0.5e+3,"z":0,"t":true,"n":null,)"
             R"("f2":false,"e":1E-2,"u":"👍"}])",
             1},
        Case{"brackets_inside_strings", R"([{"a":"]}[{,"}])", 1},
        Case{"item_not_object", R"([{},1])", std::nullopt},
        Case{"array_item", R"([[]])", std::nullopt},
        Case{"top_level_object", R"({"a":1})", std::nullopt}, Case{"nothing", "", std::nullopt},
        Case{"trailing_text", "[{}]x", std::nullopt}, Case{"two_values", "[{}][]", std::nullopt},
        Case{"trailing_comma", "[{},]", std::nullopt},
        Case{"trailing_comma_in_object", R"([{"a":1,}])", std::nullopt},
        Case{"cut_short", R"([{"a":"b"})", std::nullopt},
        Case{"unterminated_string", R"([{"a":"b}])", std::nullopt},
        Case{"raw_newline_in_string", "[{\"a\":\"b\nc\"}]", std::nullopt},
        Case{"bad_escape", R"([{"a":"\x"}])", std::nullopt},
        Case{"short_unicode_escape", R"([{"a":"\u12"}])", std::nullopt},
        Case{"key_not_string", R"([{a:1}])", std::nullopt},
        Case{"missing_colon", R"([{"a" 1}])", std::nullopt},
        Case{"leading_zero", R"([{"a":01}])", std::nullopt},
        Case{"bare_minus", R"([{"a":-}])", std::nullopt},
        Case{"dot_without_digits", R"([{"a":1.}])", std::nullopt},
        Case{"exponent_without_digits", R"([{"a":1e}])", std::nullopt},
        Case{"misspelt_literal", R"([{"a":nul}])", std::nullopt},
        Case{"unbalanced", R"([{"a":[1}])", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountObjectItemsTest, RefusesNestingDeeperThanAnyAnswer) {
  // 10000 balanced brackets inside a valid item, so only the depth bound can cause the refusal,
  // long before 10000 recursive calls.
  std::string deep = "[{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}]";
  EXPECT_EQ(count_object_items(deep), std::nullopt);
}

TEST(CountObjectItemsTest, AgreesWithAFullParserOnAPageOfRows) {
  // Fifty rows with escaped quotes, newlines, a nested array of objects, an emoji and null, dumped
  // compactly as the backend's answers are.
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < 50; ++i) {
    rows.push_back({{"id", std::to_string(i)},
                    {"body", "line \"" + std::to_string(i) + "\"\n"},
                    {"reply_count", i},
                    {"message_reaction", {{{"emoji", "🎉"}, {"user_id", "u"}}}},
                    {"edited_at", nullptr}});
  }
  const auto text = rows.dump();
  EXPECT_EQ(count_object_items(text), 50u);
  // Every cut of a valid answer is refused, as a connection closed mid-answer would be.
  for (std::size_t cut = 0; cut < text.size(); cut += 97) {
    EXPECT_EQ(count_object_items(std::string_view(text).substr(0, cut)), std::nullopt) << cut;
  }
}

}  // namespace
}  // namespace bench
