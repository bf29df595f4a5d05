#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/util/text.hpp"
#include "hearthkit/result.hpp"

namespace banterly::rest {

/// One comparison `column.op.value` of a PostgREST filter.
struct Filter {
  std::string column;
  std::string op;                   ///< eq, neq, lt, lte, gt, gte, is, in, like, ilike
  std::vector<std::string> values;  ///< one value; several for `in`; "null"/"true"/"false" for `is`
  bool negated = false;
};

/// A filter tree: a leaf, or all/any of its children.
struct Condition {
  enum class Kind { Leaf, All, Any };
  Kind kind = Kind::All;
  Filter leaf;
  std::vector<Condition> children;
};

/// One `order` term.
struct OrderTerm {
  std::string column;
  bool ascending = true;
  std::optional<bool> nulls_first;
};

/// A nested resource in the select list, such as `message_reaction(emoji,user_id)`.
struct Embed {
  std::string table;
  std::vector<std::string> columns;  ///< empty means every column
};

/// What a table read asks for, parsed from the query string; names are not yet checked.
struct TableQuery {
  std::vector<std::string> columns;  ///< empty means every column
  std::vector<Embed> embeds;
  Condition where;  ///< always Kind::All at the top
  std::vector<OrderTerm> order;
  std::optional<long> limit;
  std::optional<long> offset;
};

/// Reads beyond these are refused as the caller's fault: the database could not answer them.
inline constexpr int kMaxLogicDepth = 8;            ///< nesting of `or(…)`/`and(…)`
inline constexpr std::size_t kMaxSelectItems = 64;  ///< columns and embeds in `select`
inline constexpr std::size_t kMaxFilters = 64;      ///< comparisons in all filters together

/// Parses the query string of a table read; the error is PostgREST's parse message.
hearthkit::Result<TableQuery> parse_table_query(const Params& params);

/// Parses a `select` list (whitespace outside quotes is ignored).
hearthkit::Result<std::pair<std::vector<std::string>, std::vector<Embed>>> parse_select(
    std::string_view text);

/// Parses one logic tree such as `(a.eq.1,and(b.lt.2,c.is.null))` under `kind`.
hearthkit::Result<Condition> parse_logic(std::string_view text, Condition::Kind kind,
                                         int depth = 1);

}  // namespace banterly::rest
