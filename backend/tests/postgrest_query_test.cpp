/*
 * Tests parsing of REST query parameters into a select list, filter tree, ordering and limit.
 * Filters become a tree of All and Any nodes with leaf conditions, and a quoted value may contain
 * commas and escaped quotes. Malformed input and reads past the depth, column or filter limits are
 * refused with a message.
 */
#include "backend/rest/postgrest_query.hpp"

#include <gtest/gtest.h>

namespace banterly::rest {
namespace {

TEST(ParseSelect, ReadsColumnsAndEmbedsIgnoringWhitespace) {
  // Spaces around names are dropped; plain columns go to first and embeds to second, and "(*)"
  // gives an embed with no listed columns.
  auto s = parse_select("id, body ,message_reaction( emoji,user_id ),message_attachment(*)");
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_EQ(s->first, (std::vector<std::string>{"id", "body"}));
  ASSERT_EQ(s->second.size(), 2u);
  EXPECT_EQ(s->second[0].table, "message_reaction");
  EXPECT_EQ(s->second[0].columns, (std::vector<std::string>{"emoji", "user_id"}));
  EXPECT_TRUE(s->second[1].columns.empty());
}

TEST(ParseTableQuery, ReadsTheTimelineCursorForm) {
  Params p = {{"select", "id"},
              {"channel_id", "eq.c1"},
              {"parent_id", "is.null"},
              {"or",
               "(created_at.lt.\"2026-03-02T10:00:00.000Z\",and(created_at.eq.\"2026-03-02T"
               "10:00:00.000Z\",id.lt.m9))"},
              {"order", "created_at.desc,id.desc.nullslast"},
              {"limit", "50"}};
  auto q = parse_table_query(p);
  ASSERT_TRUE(q.ok()) << q.error().message;
  // The three children are the channel_id filter, the parent_id filter, and the "or" group, in
  // that order.
  ASSERT_EQ(q->where.children.size(), 3u);
  const auto& any = q->where.children[2];
  EXPECT_EQ(any.kind, Condition::Kind::Any);
  ASSERT_EQ(any.children.size(), 2u);
  EXPECT_EQ(any.children[0].leaf.values[0], "2026-03-02T10:00:00.000Z");
  EXPECT_EQ(any.children[1].kind, Condition::Kind::All);
  EXPECT_EQ(any.children[1].children[1].leaf.op, "lt");
  ASSERT_EQ(q->order.size(), 2u);
  EXPECT_FALSE(q->order[1].ascending);
  // "nullslast" sets nulls_first to false, and "desc" makes the column descending.
  EXPECT_EQ(q->order[1].nulls_first, false);
  EXPECT_EQ(q->limit, 50);
}

TEST(ParseTableQuery, KeepsQuotedCommasAndEscapesInValues) {
  // Commas inside quotes do not split values, and \" inside quotes becomes a plain quote.
  auto q = parse_table_query({{"or", R"((body.eq."a,b",body.eq."say \"hi\""))"}});
  ASSERT_TRUE(q.ok()) << q.error().message;
  EXPECT_EQ(q->where.children[0].children[0].leaf.values[0], "a,b");
  EXPECT_EQ(q->where.children[0].children[1].leaf.values[0], "say \"hi\"");
}

class RefusesMalformed : public testing::TestWithParam<Params> {};

TEST_P(RefusesMalformed, WithAMessage) {
  auto q = parse_table_query(GetParam());
  ASSERT_FALSE(q.ok());
  EXPECT_FALSE(q.error().message.empty());
}

// Cases include unbalanced parentheses, an "or" without parentheses, unknown operators, an "in"
// without parentheses, a negative or non-numeric limit, bad select syntax, a bad column name, an
// unclosed quote and "not.or".
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesMalformed,
    testing::Values(Params{{"or", "(a.eq.1"}}, Params{{"or", "a.eq.1"}}, Params{{"or", "()"}},
                    Params{{"id", "drop.1"}}, Params{{"id", "eq"}}, Params{{"id", "is.maybe"}},
                    Params{{"id", "in.1,2"}}, Params{{"order", "id.sideways"}},
                    Params{{"limit", "-1"}}, Params{{"limit", "ten"}},
                    Params{{"select", "id;drop"}}, Params{{"select", "id,(x)"}},
                    Params{{"select", "*,id"}}, Params{{"bad name", "eq.1"}},
                    Params{{"or", "(a.eq.\"open)"}}, Params{{"not.or", "(a.eq.1)"}}));

std::string nested_or(int depth) {
  std::string text = "(id.eq.1)";
  // Each level wraps the previous text in a new or; depth 2 gives "(id.eq.1,or(id.eq.1))".
  for (int i = 1; i < depth; ++i) text = "(id.eq.1,or" + text + ")";
  return text;
}

std::string repeated(const std::string& item, std::size_t n) {
  std::string text = item;
  // For example, repeated("id", 3) gives "id,id,id".
  for (std::size_t i = 1; i < n; ++i) text += "," + item;
  return text;
}

// Regression test for #13: reads the database cannot answer are refused as the caller's fault.
TEST(ParseTableQuery, RefusesReadsPastTheLimits) {
  EXPECT_TRUE(parse_table_query({{"or", nested_or(kMaxLogicDepth)}}).ok());
  EXPECT_FALSE(parse_table_query({{"or", nested_or(kMaxLogicDepth + 1)}}).ok());
  EXPECT_FALSE(parse_table_query({{"or", nested_or(3000)}}).ok());
  EXPECT_TRUE(parse_table_query({{"select", repeated("id", kMaxSelectItems)}}).ok());
  EXPECT_FALSE(parse_table_query({{"select", repeated("id", kMaxSelectItems + 1)}}).ok());
  // Columns inside an embed count too: one top-level column plus kMaxSelectItems inside the embed
  // is refused.
  EXPECT_FALSE(parse_table_query(
                   {{"select", "id,message_reaction(" + repeated("emoji", kMaxSelectItems) + ")"}})
                   .ok());
  // A single "or" with kMaxFilters + 1 conditions goes past the filter limit.
  EXPECT_FALSE(parse_table_query({{"or", "(" + repeated("id.eq.1", kMaxFilters + 1) + ")"}}).ok());
}

}  // namespace
}  // namespace banterly::rest
