/*
 * Parses PostgREST-style query parameters into a TableQuery: a select list with one level of
 * embedded tables, order terms, limit and offset, and filters joined under one top-level All
 * condition. Plain parameters become leaf filters through parse_operation, while or/and parameters
 * go through parse_logic, which recurses into nested trees up to kMaxLogicDepth. split_top is the
 * shared tokenizer, cutting at commas outside parentheses and quotes, and unquote strips quoting
 * from values. Limits on selected items and on total filter leaves are checked once parsing is
 * done.
 */
#include "backend/rest/postgrest_query.hpp"

#include <charconv>

namespace banterly::rest {

using hearthkit::Error;
using hearthkit::Result;

namespace {

// Accepts 1 to 63 ASCII letters, digits, underscores or asterisks; "*" passes here, so callers
// that must refuse it check for it themselves.
bool is_name(std::string_view s) {
  if (s.empty() || s.size() > 63) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '*')) {
      return false;
    }
  }
  return true;
}

// Splits at commas that are outside parentheses and double quotes.
Result<std::vector<std::string>> split_top(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      current.push_back(c);
      // Inside quotes a backslash keeps the next character, so \" does not end the quoted part;
      // both characters stay for unquote to handle.
      if (c == '\\' && i + 1 < text.size()) {
        current.push_back(text[++i]);
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(') ++depth;
    if (c == ')') {
      // A ")" with no open "(" fails at once, so "a),b(" is refused at its first ")" even though
      // the counts balance.
      if (--depth < 0) return Error{"unexpected \")\""};
    }
    if (c == ',' && depth == 0) {
      parts.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (quoted) return Error{"unterminated quoted value"};
  if (depth != 0) return Error{"expecting \")\""};
  // The last part is pushed even when empty: "" yields one empty part and "a," yields "a" and "".
  parts.push_back(std::move(current));
  return parts;
}

// Removes surrounding double quotes and backslash escapes from a value, as PostgREST does.
std::string unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
      // The i + 2 bound keeps the closing quote from being taken as escaped; a backslash right
      // before it is kept as an ordinary character.
      if (v[i] == '\\' && i + 2 < v.size()) ++i;
      out.push_back(v[i]);
    }
    return out;
  }
  return std::string(v);
}

const char* const kOps[] = {"eq", "neq", "lt", "lte", "gt", "gte", "is", "in", "like", "ilike"};

// Parses "op.value" or "not.op.value" for `column`.
Result<Filter> parse_operation(std::string column, std::string_view text) {
  Filter f;
  f.column = std::move(column);
  // A leading "not." only sets negated: "not.eq.5" gives op eq, value 5, negated.
  if (text.substr(0, 4) == "not.") {
    f.negated = true;
    text.remove_prefix(4);
  }
  // Only the first dot splits operator from value, so "eq.1.5" gives the value "1.5".
  auto dot = text.find('.');
  if (dot == std::string_view::npos) return Error{"unexpected end of input, expecting operator"};
  std::string op(text.substr(0, dot));
  bool known = false;
  for (const char* k : kOps) known = known || op == k;
  if (!known) return Error{"unknown operator \"" + op + "\""};
  f.op = op;
  std::string_view value = text.substr(dot + 1);
  if (op == "is") {
    // Matched case-insensitively and stored lowercased, so "NULL" is kept as "null".
    std::string v = ascii_lower(value);
    if (v != "null" && v != "true" && v != "false") {
      return Error{"invalid value for \"is\": expecting null, true or false"};
    }
    f.values.push_back(v);
  } else if (op == "in") {
    if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
      return Error{"expecting a list in parentheses after \"in\""};
    }
    // The list is split like any other text, so "in.(a,"b,c")" gives two values: a and b,c.
    auto items = split_top(value.substr(1, value.size() - 2));
    if (!items) return items.error();
    for (auto& item : *items) f.values.push_back(unquote(item));
  } else {
    f.values.push_back(unquote(value));
  }
  return f;
}

// Counts leaves through nested All/Any nodes, so the filter limit applies to every term, not to
// the number of parameters.
std::size_t count_leaves(const Condition& c) {
  if (c.kind == Condition::Kind::Leaf) return 1;
  std::size_t n = 0;
  for (const auto& child : c.children) n += count_leaves(child);
  return n;
}

}  // namespace

Result<std::pair<std::vector<std::string>, std::vector<Embed>>> parse_select(
    std::string_view text) {
  // Whitespace is dropped except inside double quotes, so "id, body" and "id,body" parse alike.
  std::string compact;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) continue;
    compact.push_back(c);
  }
  auto items = split_top(compact);
  if (!items) return items.error();
  std::vector<std::string> columns;
  std::vector<Embed> embeds;
  for (const auto& item : *items) {
    if (item.empty()) return Error{"empty item in select"};
    auto paren = item.find('(');
    if (paren == std::string::npos) {
      if (!is_name(item)) return Error{"unexpected \"" + item + "\" in select"};
      columns.push_back(item);
      continue;
    }
    // An item with "(" is an embed, as in "profile(id,name)": table profile, columns id and name;
    // a "*" inside leaves its column list empty.
    if (item.back() != ')') return Error{"expecting \")\" in select"};
    Embed e;
    e.table = item.substr(0, paren);
    if (!is_name(e.table)) return Error{"unexpected \"" + e.table + "\" in select"};
    auto inner = split_top(std::string_view(item).substr(paren + 1, item.size() - paren - 2));
    if (!inner) return inner.error();
    for (auto& c : *inner) {
      if (!is_name(c)) return Error{"unexpected \"" + c + "\" in select of " + e.table};
      if (c != "*") e.columns.push_back(c);
    }
    embeds.push_back(std::move(e));
  }
  std::size_t count = columns.size();
  // Each embed counts as one item plus its named columns: "id,body,profile(id,name)" counts 2 + 1
  // + 2 = 5.
  for (const auto& e : embeds) count += 1 + e.columns.size();
  if (count > kMaxSelectItems) {
    return Error{"select may name at most " + std::to_string(kMaxSelectItems) + " columns"};
  }
  // A lone "*" becomes an empty column list; a "*" next to other columns is refused by the loop
  // below.
  if (columns.size() == 1 && columns[0] == "*") columns.clear();
  for (const auto& c : columns) {
    if (c == "*") return Error{"\"*\" must stand alone in select"};
  }
  return std::pair{std::move(columns), std::move(embeds)};
}

Result<Condition> parse_logic(std::string_view text, Condition::Kind kind, int depth) {
  if (depth > kMaxLogicDepth) {
    return Error{"logic trees may nest at most " + std::to_string(kMaxLogicDepth) + " deep"};
  }
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    return Error{"expecting \"(\" and \")\" around a logic tree"};
  }
  auto items = split_top(text.substr(1, text.size() - 2));
  if (!items) return items.error();
  Condition node;
  node.kind = kind;
  for (const auto& item : *items) {
    std::string_view it = item;
    bool negated = false;
    if (it.substr(0, 4) == "not.") {
      negated = true;
      it.remove_prefix(4);
    }
    if (it.substr(0, 4) == "and(" || it.substr(0, 3) == "or(") {
      if (negated) return Error{"negated logic trees are not supported"};
      bool is_and = it.substr(0, 4) == "and(";
      // The "and"/"or" prefix is cut so the child text starts at its "(": "or(a.eq.1,b.eq.2)"
      // passes "(a.eq.1,b.eq.2)" one level deeper.
      auto child = parse_logic(it.substr(is_and ? 3 : 2),
                               is_and ? Condition::Kind::All : Condition::Kind::Any, depth + 1);
      if (!child) return child.error();
      node.children.push_back(std::move(*child));
      continue;
    }
    auto dot = it.find('.');
    if (dot == std::string_view::npos) return Error{"unexpected \"" + item + "\" in logic tree"};
    std::string column(it.substr(0, dot));
    if (!is_name(column) || column == "*") return Error{"unexpected \"" + column + "\""};
    auto f = parse_operation(column, it.substr(dot + 1));
    if (!f) return f.error();
    // Two negations cancel: "not.col.not.eq.1" inside a tree ends up not negated.
    f->negated = f->negated != negated;
    Condition leaf;
    leaf.kind = Condition::Kind::Leaf;
    leaf.leaf = std::move(*f);
    node.children.push_back(std::move(leaf));
  }
  if (node.children.empty()) return Error{"empty logic tree"};
  return node;
}

Result<TableQuery> parse_table_query(const Params& params) {
  TableQuery q;
  // Every top-level filter and every or/and tree becomes a child of this All node, so they are all
  // required together.
  q.where.kind = Condition::Kind::All;
  for (const auto& [name, value] : params) {
    if (name == "select") {
      auto s = parse_select(value);
      if (!s) return s.error();
      q.columns = std::move(s->first);
      q.embeds = std::move(s->second);
    } else if (name == "order") {
      auto terms = split_top(value);
      if (!terms) return terms.error();
      for (const auto& term : *terms) {
        OrderTerm o;
        std::string_view t = term;
        auto dot = t.find('.');
        // Terms look like column[.asc|.desc][.nullsfirst|.nullslast]; later words win, so
        // "name.desc.asc" ends ascending.
        o.column = std::string(t.substr(0, dot));
        if (!is_name(o.column) || o.column == "*")
          return Error{"unexpected \"" + term + "\" in order"};
        while (dot != std::string_view::npos) {
          t.remove_prefix(dot + 1);
          dot = t.find('.');
          auto word = t.substr(0, dot);
          if (word == "asc")
            o.ascending = true;
          else if (word == "desc")
            o.ascending = false;
          else if (word == "nullsfirst")
            o.nulls_first = true;
          else if (word == "nullslast")
            o.nulls_first = false;
          else
            return Error{"unexpected \"" + std::string(word) + "\" in order"};
        }
        q.order.push_back(std::move(o));
      }
    } else if (name == "limit" || name == "offset") {
      long n = -1;
      // from_chars must consume the whole value, so "10x", "+5" and "" are refused, as are
      // negatives and values that overflow long.
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || ptr != value.data() + value.size() || n < 0) {
        return Error{"\"" + name + "\" must be a non-negative integer"};
      }
      (name == "limit" ? q.limit : q.offset) = n;
    } else if (name == "or" || name == "and" || name == "not.or" || name == "not.and") {
      // Negated trees are matched here only so they can be refused with a clear message.
      if (name.substr(0, 4) == "not.") return Error{"negated logic trees are not supported"};
      auto c = parse_logic(value, name == "or" ? Condition::Kind::Any : Condition::Kind::All);
      if (!c) return c.error();
      q.where.children.push_back(std::move(*c));
    } else {
      if (!is_name(name) || name == "*") return Error{"unexpected parameter \"" + name + "\""};
      auto f = parse_operation(name, value);
      if (!f) return f.error();
      Condition leaf;
      leaf.kind = Condition::Kind::Leaf;
      leaf.leaf = std::move(*f);
      q.where.children.push_back(std::move(leaf));
    }
  }
  // Terms inside or/and trees are counted too, so one or=(...) with many terms uses up that many
  // filters.
  if (count_leaves(q.where) > kMaxFilters) {
    return Error{"a read may have at most " + std::to_string(kMaxFilters) + " filters"};
  }
  return q;
}

}  // namespace banterly::rest
