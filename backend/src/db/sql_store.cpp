/*
 * Implements the chat store over the connection pool for both SQLite and PostgreSQL: users,
 * sessions, tokens, sign-in flows, spaces, channels, messages, page reads and search. A page read
 * is planned from a REST query, with every name checked against fixed column lists, into
 * numbered-placeholder SQL whose ?1 is the reader. The rows are then written straight into JSON
 * text laid out the way `json::dump()` lays it out. On SQLite, reads of one channel are kept in an
 * answer cache under the pool's write generation, with access rights checked in the same snapshot
 * first. Writes take the writer lease, and those with several steps run in one transaction.
 */
#include "backend/db/sql_store.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <variant>

#include "backend/db/message_sql.hpp"
#include "backend/db/migrations.hpp"
#include "backend/db/read_access.hpp"
#include "backend/db/sqlite_database.hpp"
#include "backend/util/crypto.hpp"
#include "backend/util/json.hpp"
#include "backend/util/time.hpp"

namespace banterly::db {

using hearthkit::Error;
using hearthkit::Result;
using nlohmann::json;

namespace {

// Integer columns are written as JSON numbers; JsonText columns hold JSON as text and are parsed
// back into values.
enum class ColumnType { Text, Integer, JsonText };

enum class Nulls { May, Never };

struct Column {
  const char* name;
  ColumnType type;
  /// Never: the column holds no NULL on either store, so an order by it needs no NULLS clause
  /// (one that SQLite cannot take from an index, and sorts for).
  Nulls nulls = Nulls::May;
};

// A message's id is its key: every store writes one, and the page reads look rows up by it.
const std::vector<Column> kMessageColumns = {{"id", ColumnType::Text, Nulls::Never},
                                             {"channel_id", ColumnType::Text, Nulls::Never},
                                             {"user_id", ColumnType::Text, Nulls::Never},
                                             {"body", ColumnType::Text, Nulls::Never},
                                             {"emphasis", ColumnType::Text},
                                             {"parent_id", ColumnType::Text},
                                             {"reply_count", ColumnType::Integer, Nulls::Never},
                                             {"last_reply_at", ColumnType::Text},
                                             {"recent_reply_user_ids", ColumnType::JsonText},
                                             {"created_at", ColumnType::Text, Nulls::Never},
                                             {"edited_at", ColumnType::Text},
                                             {"deleted_at", ColumnType::Text},
                                             {"client_id", ColumnType::Text}};

// Embedded columns are only selected, never used in an ORDER BY, so their null setting plays no
// part.
const std::vector<Column> kReactionColumns = {{"message_id", ColumnType::Text},
                                              {"user_id", ColumnType::Text},
                                              {"emoji", ColumnType::Text},
                                              {"created_at", ColumnType::Text}};

const std::vector<Column> kAttachmentColumns = {{"id", ColumnType::Text},
                                                {"message_id", ColumnType::Text},
                                                {"channel_id", ColumnType::Text},
                                                {"filename", ColumnType::Text},
                                                {"content_type", ColumnType::Text},
                                                {"size", ColumnType::Integer},
                                                {"width", ColumnType::Integer},
                                                {"height", ColumnType::Integer},
                                                {"thumbnail_content_type", ColumnType::Text},
                                                {"thumbnail_size", ColumnType::Integer},
                                                {"created_at", ColumnType::Text}};

// Linear, case-sensitive search. An unknown name gives nullptr, which callers turn into
// PostgreSQL's own "does not exist" wording.
const Column* find_column(const std::vector<Column>& cols, const std::string& name) {
  for (const auto& c : cols) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// Malformed JSON text becomes null instead of throwing, since parsing runs with exceptions off.
json column_value(const Statement& s, int col, ColumnType type) {
  if (s.is_null(col)) return nullptr;
  switch (type) {
    case ColumnType::Integer:
      return s.integer(col);
    case ColumnType::JsonText: {
      auto parsed = json::parse(s.text(col), nullptr, false);
      return parsed.is_discarded() ? json(nullptr) : parsed;
    }
    case ColumnType::Text:
      break;
  }
  return s.text(col);
}

/// Appends JSON values to a string exactly as `json::dump()` writes them, as the answers are
/// written (`http::json_response`): no spaces, UTF-8 kept, invalid bytes replaced. Each write
/// ends with everything in the string, so the string may be appended to between writes.
class JsonWriter {
 public:
  // The indent character is unused, because every dump is written with no indent; invalid UTF-8 is
  // replaced, not thrown.
  explicit JsonWriter(std::string& out)
      : out_(out),
        serializer_(nlohmann::detail::output_adapter<char>(out), ' ',
                    json::error_handler_t::replace) {}
  // The arguments are: not pretty, not ASCII-escaped (UTF-8 is kept), indent 0.
  void write(const json& value) { serializer_.dump(value, false, false, 0); }

  /// Writes column `col` of the current row. Integers and text that needs no escaping (ids,
  /// times, most names) go straight from the row into the answer; the rest through the
  /// serializer, which escapes and replaces as `dump()` does.
  void write_column(const Statement& s, int col, ColumnType type) {
    if (s.is_null(col)) {
      out_ += "null";
      return;
    }
    if (type == ColumnType::Integer) {
      // 24 bytes hold any 64-bit integer with its sign.
      char digits[24];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, s.integer(col));
      out_.append(digits, end);
      return;
    }
    if (type == ColumnType::Text) {
      auto text = s.text_view(col);
      // Printable ASCII other than a quote or a backslash needs no escape, so "abc" is copied as
      // is. Control bytes and any byte at or above 0x80 go through the serializer.
      if (std::all_of(text.begin(), text.end(),
                      [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; })) {
        out_ += '"';
        out_ += text;
        out_ += '"';
        return;
      }
    }
    write(column_value(s, col, type));
  }

 private:
  std::string& out_;
  nlohmann::detail::serializer<json> serializer_;
};

// Collects SQL text and its bound values; placeholders are numbered so ?1 (the reader) can be
// reused anywhere.
struct SqlBuilder {
  std::string sql;
  std::vector<Value> values;
  // Numbers follow the order of the values, so the first call gives ?1 and the third gives ?3.
  std::string placeholder(Value v) {
    values.push_back(std::move(v));
    return "?" + std::to_string(values.size());
  }
};

// Integer columns must parse in full as a 64-bit number. Inputs such as "12x", an empty text, or
// one that overflows the range are all refused with PostgreSQL's message.
Result<Value> typed_value(const Column& col, const std::string& text) {
  // No stored text holds such bytes, and PostgreSQL refuses them outright: the same answer on
  // both stores.
  if (!is_clean_text(text)) return Error{"invalid byte sequence for encoding \"UTF8\""};
  if (col.type != ColumnType::Integer) return Value{text};
  std::int64_t n = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    return Error{"invalid input syntax for type integer: \"" + text + "\""};
  }
  return Value{n};
}

// Builds the WHERE text recursively. Each leaf is resolved against the message columns and gets
// its values bound as placeholders; only `is` writes literals into the SQL.
Result<std::string> condition_sql(const rest::Condition& c, SqlBuilder& b) {
  using Kind = rest::Condition::Kind;
  if (c.kind == Kind::Leaf) {
    const auto& f = c.leaf;
    const Column* col = find_column(kMessageColumns, f.column);
    if (!col) return Error{"column message." + f.column + " does not exist"};
    std::string lhs = std::string("m.") + col->name;
    std::string expr;
    if (f.op == "is") {
      const auto& v = f.values.at(0);
      // PostgreSQL has no text that is true or false; neither store pretends it has.
      if (v != "null" && col->type != ColumnType::Integer) {
        return Error{"operator does not exist: text = boolean"};
      }
      // On an integer column, "true" gives = 1 and any other value that is not "null" gives = 0.
      expr = v == "null" ? lhs + " IS NULL" : lhs + (v == "true" ? " = 1" : " = 0");
    } else if (f.op == "in") {
      expr = lhs + " IN (";
      for (std::size_t i = 0; i < f.values.size(); ++i) {
        auto v = typed_value(*col, f.values[i]);
        if (!v) return v.error();
        expr += (i ? "," : "") + b.placeholder(*v);
      }
      expr += ")";
      // An empty list would be invalid SQL, so it becomes a condition that matches nothing, and it
      // binds no values.
      if (f.values.empty()) expr = "1 = 0";
    } else if (f.op == "like" || f.op == "ilike") {
      std::string pattern = f.values.at(0);
      if (!is_clean_text(pattern)) return Error{"invalid byte sequence for encoding \"UTF8\""};
      // '*' is the query's wildcard and becomes SQL's '%', so "*hi*" turns into "%hi%".
      for (char& ch : pattern) {
        if (ch == '*') ch = '%';
      }
      // For ilike, lower() on both sides gives the same case-blind match on both stores.
      expr = f.op == "like" ? lhs + " LIKE " + b.placeholder(pattern)
                            : "lower(" + lhs + ") LIKE lower(" + b.placeholder(pattern) + ")";
    } else {
      // An op that is not in the map makes `at` throw std::out_of_range.
      static const std::map<std::string, std::string> kCompare = {
          {"eq", "="}, {"neq", "<>"}, {"lt", "<"}, {"lte", "<="}, {"gt", ">"}, {"gte", ">="}};
      auto v = typed_value(*col, f.values.at(0));
      if (!v) return v.error();
      expr = lhs + " " + kCompare.at(f.op) + " " + b.placeholder(*v);
    }
    // Every leaf is wrapped in parentheses so that it combines safely with AND, OR and NOT.
    return f.negated ? "NOT (" + expr + ")" : "(" + expr + ")";
  }
  // An empty group matches every row.
  if (c.children.empty()) return std::string("1 = 1");
  std::string out = "(";
  for (std::size_t i = 0; i < c.children.size(); ++i) {
    auto part = condition_sql(c.children[i], b);
    if (!part) return part.error();
    // An All group joins its children with AND; any other group joins them with OR.
    if (i) out += c.kind == Kind::All ? " AND " : " OR ";
    out += *part;
  }
  return out + ")";
}

// Column indexes follow `kUserColumns`. Metadata that is not valid JSON becomes an empty object.
UserRecord read_user(const Statement& s) {
  UserRecord u;
  u.id = s.text(0);
  u.email = s.text(1);
  u.password_hash = s.opt_text(2);
  u.full_name = s.opt_text(3);
  u.avatar_url = s.opt_text(4);
  u.provider = s.text(5);
  u.user_metadata = json::parse(s.text(6), nullptr, false);
  if (u.user_metadata.is_discarded()) u.user_metadata = json::object();
  u.email_confirmed_at = s.opt_text(7);
  u.last_sign_in_at = s.opt_text(8);
  u.created_at = s.text(9);
  u.updated_at = s.text(10);
  return u;
}

// Shared by the SELECTs and by the INSERT, so `read_user`'s indexes and the insert's ?1..?11 stay
// in step with it.
constexpr std::string_view kUserColumns =
    "id, email, password_hash, full_name, avatar_url, provider, user_metadata, "
    "email_confirmed_at, last_sign_in_at, created_at, updated_at";

// Indexes follow `kFlowColumns`, as `read_user` follows `kUserColumns`.
FlowState read_flow(const Statement& s) {
  FlowState f;
  f.id = s.text(0);
  f.provider = s.text(1);
  f.code_challenge = s.opt_text(2);
  f.code_challenge_method = s.opt_text(3);
  f.redirect_to = s.text(4);
  f.user_id = s.opt_text(5);
  f.created_at = s.text(6);
  f.used_at = s.opt_text(7);
  return f;
}

constexpr std::string_view kFlowColumns =
    "id, provider, code_challenge, code_challenge_method, redirect_to, user_id, created_at, "
    "used_at";

// Any byte at or above 0x80 counts, so every byte of a multi-byte UTF-8 character stays inside a
// word.
bool is_search_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// A term with no letter, digit or non-ASCII byte is dropped as an empty string. Otherwise the term
// becomes an FTS5 quoted string with its quotes doubled, and a prefix term gets `*`. For example,
// ab"c with prefix gives "ab""c"*.
std::string fts_term(std::string_view text, bool prefix) {
  bool searchable = false;
  for (unsigned char c : text) searchable = searchable || is_search_char(c);
  if (!searchable) return {};
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += "\"\"";
    else
      out.push_back(c);
  }
  out += "\"";
  if (prefix) out += "*";
  return out;
}

/// One snapshot for every statement of a read on SQLite; ended however the read ends.
class ReadTransaction {
 public:
  explicit ReadTransaction(SqliteDatabase& db) : db_(db) { db_.begin_read(); }
  // A destructor must not throw, so every failure is swallowed after the rollback attempt.
  ~ReadTransaction() {
    try {
      db_.end_read();
    } catch (const std::exception&) {
      // A connection left inside a transaction would read this snapshot for ever.
      try {
        db_.rollback();
      } catch (const std::exception&) {
        // Nothing more to try; SQLite ends it when the connection closes.
      }
    }
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  SqliteDatabase& db_;
};

/// Appends a bound value to a cache key, typed and length-prefixed so no two lists of values
/// write the same key.
void append_key_value(std::string& key, const Value& v) {
  // For example, the text "ab" gives t2:ab and the integer 5 gives i5;. The length prefix stops
  // one text from reading as several values.
  if (std::holds_alternative<std::nullptr_t>(v)) {
    key += "n;";
  } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
    key += "i" + std::to_string(*i) + ";";
  } else if (const auto* d = std::get_if<double>(&v)) {
    key += "d" + std::to_string(*d) + ";";
  } else {
    const auto& t = std::get<std::string>(v);
    key += "t" + std::to_string(t.size()) + ":" + t;
  }
}

}  // namespace

// Splits the query on whitespace and double quotes. Quoted phrases match exactly, bare words match
// as prefixes, and the terms are joined with AND. For example, hel "big cat" gives "hel"* AND "big
// cat". A quote left open runs to the end of the text.
std::string fts_query(std::string_view text) {
  std::vector<std::string> terms;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      auto end = text.find('"', i + 1);
      if (end == std::string_view::npos) end = text.size();
      auto t = fts_term(text.substr(i + 1, end - i - 1), false);
      if (!t.empty()) terms.push_back(t);
      // If no closing quote was found, end is the size, so i goes past the end and the loop stops.
      i = end + 1;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' &&
           text[end] != '\r' && text[end] != '"') {
      ++end;
    }
    auto t = fts_term(text.substr(i, end - i), true);
    if (!t.empty()) terms.push_back(t);
    i = end;
  }
  std::string out;
  for (const auto& t : terms) out += (out.empty() ? "" : " AND ") + t;
  return out;
}

// The PostgreSQL form of `fts_query`, with the same split into terms. Each term's words are joined
// with <-> so they must follow one another, a bare term ends in :*, and terms are joined with &.
// For example, hel "big cat" gives ('hel':*) & ('big' <-> 'cat'), and foo-bar gives ('foo' <->
// 'bar':*).
std::string tsquery_text(std::string_view text) {
  std::string out;
  auto add_term = [&](std::string_view term, bool prefix) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < term.size()) {
      while (i < term.size() && !is_search_char(static_cast<unsigned char>(term[i]))) ++i;
      std::size_t end = i;
      while (end < term.size() && is_search_char(static_cast<unsigned char>(term[end]))) ++end;
      if (end > i) words.push_back(term.substr(i, end - i));
      i = end;
    }
    // A term that is only punctuation adds nothing; if every term is like that, the result is
    // empty and the search returns no rows.
    if (words.empty()) return;
    // Words hold no quotes or backslashes (those split words), so quoting them is enough.
    std::string phrase;
    for (std::size_t w = 0; w < words.size(); ++w) {
      phrase += (w ? " <-> '" : "'") + std::string(words[w]) + "'";
    }
    if (prefix) phrase += ":*";
    out += (out.empty() ? "(" : " & (") + phrase + ")";
  };
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      auto end = text.find('"', i + 1);
      if (end == std::string_view::npos) end = text.size();
      add_term(text.substr(i + 1, end - i - 1), false);
      i = end + 1;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' &&
           text[end] != '\r' && text[end] != '"') {
      ++end;
    }
    add_term(text.substr(i, end - i), true);
    i = end;
  }
  return out;
}

// The pool runs `migrate` on its first connection before it opens the others. Only SQLite gets an
// answer cache.
SqlStore::SqlStore(const std::string& target, std::size_t workers)
    : pool_(target, workers, [](Database& db) { migrate(db); }),
      cache_(pool_.dialect() == Dialect::Sqlite ? std::make_unique<AnswerCache>() : nullptr) {}

std::int64_t SqlStore::access_version() {
  auto db = pool_.reader();
  auto s = db->prepare("SELECT n FROM access_version");
  // An empty `access_version` table reads as 0.
  return s.step() ? s.integer(0) : 0;
}

std::optional<UserRecord> SqlStore::find_user_by_email(const std::string& email) {
  auto db = pool_.reader();
  // lower() on both sides makes the email match case-blind.
  auto s = db->prepare("SELECT " + std::string(kUserColumns) +
                       " FROM app_user WHERE lower(email) = lower(?1)");
  s.bind_all({email});
  if (!s.step()) return std::nullopt;
  return read_user(s);
}

std::optional<UserRecord> SqlStore::find_user(const std::string& id) {
  auto db = pool_.reader();
  auto s = db->prepare("SELECT " + std::string(kUserColumns) + " FROM app_user WHERE id = ?1");
  s.bind_all({id});
  if (!s.step()) return std::nullopt;
  return read_user(s);
}

void SqlStore::insert_user(const UserRecord& u) {
  auto db = pool_.writer();
  db->prepare("INSERT INTO app_user (" + std::string(kUserColumns) +
              ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
      .bind_all({u.id, u.email, opt(u.password_hash), opt(u.full_name), opt(u.avatar_url),
                 u.provider, u.user_metadata.dump(), opt(u.email_confirmed_at),
                 opt(u.last_sign_in_at), u.created_at, u.updated_at})
      .run();
}

void SqlStore::update_user_sign_in(const std::string& user_id, const std::string& at) {
  auto db = pool_.writer();
  // ?2 appears twice, so the sign-in time and the update time are the same.
  db->prepare("UPDATE app_user SET last_sign_in_at = ?2, updated_at = ?2 WHERE id = ?1")
      .bind_all({user_id, at})
      .run();
}

void SqlStore::confirm_user(const std::string& user_id, const std::string& at) {
  auto db = pool_.writer();
  // coalesce keeps the first confirmation time, so later calls only move `updated_at`.
  db->prepare(
        "UPDATE app_user SET email_confirmed_at = coalesce(email_confirmed_at, ?2), "
        "updated_at = ?2 WHERE id = ?1")
      .bind_all({user_id, at})
      .run();
}

void SqlStore::set_password(const std::string& user_id, const std::string& password_hash,
                            const std::string& at) {
  auto db = pool_.writer();
  db->prepare("UPDATE app_user SET password_hash = ?2, updated_at = ?3 WHERE id = ?1")
      .bind_all({user_id, password_hash, at})
      .run();
}

std::string SqlStore::create_session(const std::string& user_id, const std::string& method) {
  auto db = pool_.writer();
  // The new session's id is a random UUID and is returned to the caller.
  auto id = random_uuid();
  db->prepare("INSERT INTO auth_session (id, user_id, method, created_at) VALUES (?1, ?2, ?3, ?4)")
      .bind_all({id, user_id, method, format_iso(now_ms())})
      .run();
  return id;
}

bool SqlStore::session_active(const std::string& session_id, const std::string& user_id) {
  auto db = pool_.reader();
  auto s =
      db->prepare("SELECT 1 FROM auth_session WHERE id = ?1 AND user_id = ?2 AND ended_at IS NULL");
  s.bind_all({session_id, user_id});
  return s.step();
}

void SqlStore::end_sessions(const std::string& user_id, const std::string& session_id,
                            SignOutScope scope) {
  auto db = pool_.writer();
  // Global ends all of the user's sessions, Local ends only the given one, and any other scope
  // ends every session but the given one.
  std::string where = scope == SignOutScope::Global  ? "user_id = ?1"
                      : scope == SignOutScope::Local ? "user_id = ?1 AND id = ?2"
                                                     : "user_id = ?1 AND id <> ?2";
  std::vector<Value> values = {user_id};
  if (scope != SignOutScope::Global) values.push_back(session_id);
  Transaction tx(*db);
  auto end = values;
  // The end time is bound after the scope's values, so Local binds {user, session, now} and uses
  // ?3, while Global uses ?2.
  end.push_back(format_iso(now_ms()));
  db->prepare("UPDATE auth_session SET ended_at = ?" + std::to_string(end.size()) +
              " WHERE ended_at IS NULL AND " + where)
      .bind_all(end)
      .run();
  // Revokes the tokens of every ended session in the scope, including sessions ended earlier. It
  // commits together with the session update.
  db->prepare(
        "UPDATE refresh_token SET revoked = 1 WHERE session_id IN "
        "(SELECT id FROM auth_session WHERE ended_at IS NOT NULL AND " +
        where + ")")
      .bind_all(values)
      .run();
  tx.commit();
}

void SqlStore::insert_refresh_token(const std::string& token_hash, const std::string& session_id,
                                    const std::optional<std::string>& parent_hash) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO refresh_token (token_hash, session_id, parent_hash, created_at) "
        "VALUES (?1, ?2, ?3, ?4)")
      .bind_all({token_hash, session_id, opt(parent_hash), format_iso(now_ms())})
      .run();
}

std::optional<RefreshTokenRecord> SqlStore::find_refresh_token(const std::string& token_hash) {
  auto db = pool_.reader();
  auto s = db->prepare(
      "SELECT r.session_id, s.user_id, r.revoked, s.ended_at IS NOT NULL FROM refresh_token r "
      "JOIN auth_session s ON s.id = r.session_id WHERE r.token_hash = ?1");
  s.bind_all({token_hash});
  if (!s.step()) return std::nullopt;
  return RefreshTokenRecord{s.text(0), s.text(1), s.integer(2) != 0, s.integer(3) != 0};
}

bool SqlStore::revoke_refresh_token(const std::string& token_hash) {
  auto db = pool_.writer();
  db->prepare("UPDATE refresh_token SET revoked = 1 WHERE token_hash = ?1 AND revoked = 0")
      .bind_all({token_hash})
      .run();
  // The `revoked = 0` condition makes only the call that changed the flag report true, so a token
  // is revoked successfully once.
  return db->changes() == 1;
}

void SqlStore::insert_flow(const FlowState& f) {
  auto db = pool_.writer();
  db->prepare("INSERT INTO flow_state (" + std::string(kFlowColumns) +
              ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind_all({f.id, f.provider, opt(f.code_challenge), opt(f.code_challenge_method),
                 f.redirect_to, opt(f.user_id), f.created_at, opt(f.used_at)})
      .run();
}

std::optional<FlowState> SqlStore::find_flow(const std::string& id) {
  auto db = pool_.reader();
  auto s = db->prepare("SELECT " + std::string(kFlowColumns) + " FROM flow_state WHERE id = ?1");
  s.bind_all({id});
  if (!s.step()) return std::nullopt;
  return read_flow(s);
}

void SqlStore::complete_flow(const std::string& id, const std::string& user_id,
                             const std::string& code_hash) {
  auto db = pool_.writer();
  db->prepare("UPDATE flow_state SET user_id = ?2, auth_code_hash = ?3 WHERE id = ?1")
      .bind_all({id, user_id, code_hash})
      .run();
}

std::optional<FlowState> SqlStore::take_flow_by_code(const std::string& code_hash) {
  auto db = pool_.writer();
  // The look-up and the marking share one write transaction under the writer lease, so a code is
  // handed out at most once.
  Transaction tx(*db);
  auto s = db->prepare("SELECT " + std::string(kFlowColumns) +
                       " FROM flow_state WHERE auth_code_hash = ?1 AND used_at IS NULL");
  s.bind_all({code_hash});
  if (!s.step()) return std::nullopt;
  auto flow = read_flow(s);
  db->prepare("UPDATE flow_state SET used_at = ?2 WHERE id = ?1")
      .bind_all({flow.id, format_iso(now_ms())})
      .run();
  tx.commit();
  return flow;
}

void SqlStore::insert_one_time_token(const std::string& token_hash, const std::string& user_id,
                                     const std::string& kind) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO one_time_token (token_hash, user_id, kind, created_at) "
        "VALUES (?1, ?2, ?3, ?4)")
      .bind_all({token_hash, user_id, kind, format_iso(now_ms())})
      .run();
}

std::optional<std::string> SqlStore::take_one_time_token(const std::string& token_hash,
                                                         const std::string& kind,
                                                         const std::string& not_before) {
  auto db = pool_.writer();
  Transaction tx(*db);
  auto s = db->prepare(
      "SELECT user_id FROM one_time_token WHERE token_hash = ?1 AND kind = ?2 "
      "AND used_at IS NULL AND created_at >= ?3");
  s.bind_all({token_hash, kind, not_before});
  if (!s.step()) return std::nullopt;
  auto user = s.text(0);
  db->prepare("UPDATE one_time_token SET used_at = ?2 WHERE token_hash = ?1")
      .bind_all({token_hash, format_iso(now_ms())})
      .run();
  tx.commit();
  return user;
}

bool SqlStore::can_read_channel(const std::string& user_id, const std::string& channel_id) {
  auto db = pool_.reader();
  // The access SQL takes the reader as ?1, so the channel goes in as ?2.
  auto s = db->prepare("SELECT 1 WHERE " + may_read_channel_id_sql("?2"));
  s.bind_all({user_id, channel_id});
  return s.step();
}

bool SqlStore::is_space_member(const std::string& user_id, const std::string& space_id) {
  auto db = pool_.reader();
  auto s = db->prepare("SELECT 1 FROM space_member WHERE user_id = ?1 AND space_id = ?2");
  s.bind_all({user_id, space_id});
  return s.step();
}

namespace {

// `all` points at one of the fixed column lists; `columns` holds the ones asked for, in the order
// asked.
struct EmbedPlan {
  std::string table;
  const std::vector<Column>* all;
  std::vector<const Column*> columns;
};

/// A page read of `message` made into SQL: every name checked against the known columns.
struct PagePlan {
  std::vector<const Column*> columns;
  std::vector<EmbedPlan> embeds;
  SqlBuilder b;
  /// The channel of a read of one channel (the timeline's).
  std::optional<std::string> one_channel;
};

// Checks every name, then builds the SQL. The id is always selected first, so requested columns
// start at index 1. The reader is bound first, as ?1, which the access SQL expects. Values from
// the condition come next, then the channel, limit and offset.
Result<PagePlan> plan_page(const rest::TableQuery& q, const std::string& user_id) {
  PagePlan plan;
  auto& columns = plan.columns;
  auto& embeds = plan.embeds;
  auto& b = plan.b;
  auto& one_channel = plan.one_channel;
  // Check every name against the known columns before any SQL is formed.
  if (q.columns.empty()) {
    // Asking for no columns means all columns, so `columns` is never empty.
    for (const auto& c : kMessageColumns) columns.push_back(&c);
  }
  for (const auto& name : q.columns) {
    const Column* c = find_column(kMessageColumns, name);
    if (!c) return Error{"column message." + name + " does not exist"};
    columns.push_back(c);
  }
  embeds.reserve(q.embeds.size());
  for (const auto& e : q.embeds) {
    const std::vector<Column>* all = e.table == "message_reaction"     ? &kReactionColumns
                                     : e.table == "message_attachment" ? &kAttachmentColumns
                                                                       : nullptr;
    if (!all) {
      return Error{"Could not find a relationship between 'message' and '" + e.table +
                   "' in the schema cache"};
    }
    EmbedPlan embed{e.table, all, {}};
    if (e.columns.empty()) {
      // The same holds for an embed: no columns asked for means all of its columns.
      for (const auto& c : *all) embed.columns.push_back(&c);
    }
    for (const auto& name : e.columns) {
      const Column* c = find_column(*all, name);
      if (!c) return Error{"column " + e.table + "." + name + " does not exist"};
      embed.columns.push_back(c);
    }
    embeds.push_back(std::move(embed));
  }

  b.placeholder(user_id);
  b.sql = "SELECT m.id";
  for (const auto* c : columns) b.sql += std::string(", m.") + c->name;
  auto where = condition_sql(q.where, b);
  if (!where) return where.error();
  // A read of one channel (the timeline's) checks that channel once; any other read keeps only
  // the rows of channels the reader may read. The first builds no list of readable channels.
  for (const auto& c : q.where.children) {
    // Only a direct, non-negated channel_id=eq child of a top-level All group counts. For example,
    // a channel filter inside an OR group takes the readable-channels path instead.
    if (q.where.kind == rest::Condition::Kind::All && c.kind == rest::Condition::Kind::Leaf &&
        c.leaf.column == "channel_id" && c.leaf.op == "eq" && !c.leaf.negated) {
      one_channel = c.leaf.values.at(0);
      break;
    }
  }
  b.sql += " FROM message m WHERE ";
  // The channel's placeholder comes after the condition's, so its number depends on how many
  // values the condition bound.
  b.sql += one_channel ? may_read_channel_id_sql(b.placeholder(*one_channel))
                       : "m.channel_id IN (" + readable_channels_sql() + ")";
  b.sql += " AND " + *where;
  if (!q.order.empty()) {
    b.sql += " ORDER BY ";
    for (std::size_t i = 0; i < q.order.size(); ++i) {
      const auto& o = q.order[i];
      const Column* c = find_column(kMessageColumns, o.column);
      if (!c) return Error{"column message." + o.column + " does not exist"};
      // PostgreSQL's defaults: NULLs last when ascending, first when descending.
      bool nulls_first = o.nulls_first.value_or(!o.ascending);
      b.sql += std::string(i ? ", " : "") + "m." + c->name + (o.ascending ? " ASC" : " DESC");
      // Columns marked Never get no NULLS clause, so SQLite can still order them from an index.
      if (c->nulls == Nulls::May) b.sql += nulls_first ? " NULLS FIRST" : " NULLS LAST";
    }
  }
  constexpr long kMaxRows = 1000;
  // The limit is capped at 1000 rows, and it is bound as a value, so it becomes part of the cache
  // key.
  b.sql += " LIMIT " + b.placeholder(std::int64_t{std::min(q.limit.value_or(kMaxRows), kMaxRows)});
  b.sql += " OFFSET " + b.placeholder(std::int64_t{q.offset.value_or(0)});

  return plan;
}

/// The key of a kept page: everything its answer depends on but the reader (?1), who past the
/// access check makes no difference to the rows.
std::string page_key(const PagePlan& plan) {
  // The SQL text carries every placeholder number; the values after it start at index 1, which
  // skips the reader.
  std::string key = plan.b.sql;
  key += '\n';
  for (const auto& e : plan.embeds) {
    key += e.table + "(";
    for (const auto* c : e.columns) key += std::string(c->name) + ",";
    key += ")";
  }
  key += '\n';
  for (std::size_t i = 1; i < plan.b.values.size(); ++i) append_key_value(key, plan.b.values[i]);
  return key;
}

}  // namespace

// Writes the page as JSON text, with each row's span recorded. On SQLite it may answer from the
// cache, or store the answer there, for reads of one channel.
Result<MessageRows> SqlStore::read_message_rows(const rest::TableQuery& q,
                                                const std::string& user_id) {
  auto planned = plan_page(q, user_id);
  if (!planned) return planned.error();
  const auto& columns = planned->columns;
  const auto& embeds = planned->embeds;
  const auto& b = planned->b;
  const auto& one_channel = planned->one_channel;

  // The answer is written as text, in the order `json::dump()` gives an object's keys (sorted,
  // a key named twice once), with an embedded table's items all in one array.
  struct Field {
    std::string_view name;
    std::size_t column;  ///< index into `columns`, or npos for an embedded table
    std::size_t table;   ///< index into `tables` when embedded
  };
  constexpr auto npos = std::string::npos;
  std::vector<std::string_view> tables;
  std::vector<std::size_t> embed_table;  // embeds[i] fills tables[embed_table[i]]
  std::vector<Field> fields;
  for (std::size_t i = 0; i < columns.size(); ++i) fields.push_back({columns[i]->name, i, npos});
  for (const auto& e : embeds) {
    // Embedding the same table twice makes one field, and both embeds' items go into its single
    // array.
    auto t = std::find(tables.begin(), tables.end(), e.table);
    embed_table.push_back(static_cast<std::size_t>(t - tables.begin()));
    if (t == tables.end()) {
      fields.push_back({e.table, npos, tables.size()});
      tables.push_back(e.table);
    }
  }
  // `stable_sort` followed by `unique` keeps the first of any names that are equal.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field& a, const Field& b) { return a.name < b.name; });
  fields.erase(std::unique(fields.begin(), fields.end(),
                           [](const Field& a, const Field& b) { return a.name == b.name; }),
               fields.end());

  auto db = pool_.reader();
  // A read of one channel, by someone who may read that channel, is the same answer for everyone
  // who may: it is kept between requests. The right is checked on every read, in the snapshot
  // the answer comes from, before anything kept is looked at; an answer is kept under the write
  // generation read before its snapshot began, and only if no write began or ended meanwhile.
  std::optional<ReadTransaction> snapshot;
  std::uint64_t generation = 0;
  bool keep = false;  // whether this answer may come from, or go to, the cache
  std::string key;
  if (cache_ && one_channel) {
    auto& lite = static_cast<SqliteDatabase&>(*db);
    auto stable = pool_.generation().stable();
    keep = stable.has_value();
    // Without a stable generation, nothing is looked up in or stored to the cache.
    generation = stable.value_or(0);
    // The snapshot begins after the generation is read, so a cached answer is never newer than its
    // generation.
    snapshot.emplace(lite);
    if (lite.others_committed()) {
      // Something committed since this connection last looked (another process, or this
      // process's writer): whatever is kept may predate it.
      pool_.generation().others_committed();
      keep = false;
    }
    auto allowed = db->prepare("SELECT 1 WHERE " + may_read_channel_id_sql("?2"));
    allowed.bind_all({user_id, *one_channel});
    // Without the right, the cache is skipped, but the query still runs; its WHERE clause holds
    // the same access check.
    if (!allowed.step()) keep = false;
    if (keep) {
      key = page_key(*planned);
      if (auto kept = cache_->find(key, generation)) return MessageRows(*kept);
    }
  }
  auto s = db->prepare(b.sql);
  s.bind_all(b.values);
  // Each row's column values, one after the other, ends in `cell_end` (row-major).
  std::string cells;
  JsonWriter cell_writer(cells);
  std::vector<std::size_t> cell_end;
  std::vector<Value> ids;
  cells.reserve(16384);
  cell_end.reserve(64 * columns.size());
  ids.reserve(64);
  while (s.step()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Column i+1, because column 0 is the id.
      cell_writer.write_column(s, static_cast<int>(i + 1), columns[i]->type);
      cell_end.push_back(cells.size());
    }
    // Ids are kept as Values so they can be bound as they are to the embedded queries.
    ids.emplace_back(s.text(0));
  }

  // Each row's items per embedded table, comma-separated.
  std::vector<std::string> items(ids.size() * tables.size());
  if (!ids.empty() && !embeds.empty()) {
    // The page's rows by id, sorted: a page is small, and a hash map would allocate per row.
    std::vector<std::pair<std::string_view, std::size_t>> index;
    index.reserve(ids.size());
    std::string id_list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      index.emplace_back(std::get<std::string>(ids[i]), i);
      // The placeholders ?1..?n match each id's position in `ids`, which is bound as a whole
      // below.
      id_list += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    std::sort(index.begin(), index.end());
    auto row_of = [&index](std::string_view id) {
      auto it = std::lower_bound(index.begin(), index.end(), std::pair{id, std::size_t{0}});
      // Every embedded row was selected by these ids, so a miss means the rows do not match.
      if (it == index.end() || it->first != id) throw DbError("an embedded row of no row read");
      return it->second;
    };
    std::string item;
    JsonWriter item_writer(item);
    for (std::size_t k = 0; k < embeds.size(); ++k) {
      const auto& e = embeds[k];
      // The item's keys in dump order; a column named twice once.
      std::vector<std::size_t> order(e.columns.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::string_view(e.columns[a]->name) < e.columns[b]->name;
      });
      order.erase(std::unique(order.begin(), order.end(),
                              [&](std::size_t a, std::size_t b) {
                                return std::string_view(e.columns[a]->name) == e.columns[b]->name;
                              }),
                  order.end());
      std::string sql = "SELECT message_id";
      for (const auto* c : e.columns) sql += std::string(", ") + c->name;
      // Items come in creation order, with ties broken by rowid.
      sql +=
          " FROM " + e.table + " WHERE message_id IN (" + id_list + ") ORDER BY created_at, rowid";
      auto es = db->prepare(sql);
      es.bind_all(ids);
      while (es.step()) {
        item.clear();
        item += '{';
        for (std::size_t n = 0; n < order.size(); ++n) {
          if (n) item += ',';
          item += '"';
          item += e.columns[order[n]]->name;
          item += "\":";
          item_writer.write_column(es, static_cast<int>(order[n] + 1), e.columns[order[n]]->type);
        }
        item += '}';
        auto& list = items[row_of(es.text_view(0)) * tables.size() + embed_table[k]];
        if (!list.empty()) list += ',';
        list += item;
      }
    }
  }

  MessageRows out;
  out.rows.reserve(ids.size());
  // Only a size estimate for the reserve: the brackets, about six bytes of punctuation per key per
  // row, and the item lists.
  std::size_t size = cells.size() + 2;
  for (const auto& f : fields) size += ids.size() * (f.name.size() + 6);
  for (const auto& list : items) size += list.size();
  out.text.reserve(size);
  // What comes before each field's value, written once rather than piece by piece per row.
  std::vector<std::string> keys;
  keys.reserve(fields.size());
  for (std::size_t n = 0; n < fields.size(); ++n) {
    // The first key opens the object with `{`; an embedded field opens an array that is closed
    // after its items.
    keys.push_back(std::string(n ? ",\"" : "{\"") + std::string(fields[n].name) +
                   (fields[n].column != npos ? "\":" : "\":["));
  }
  out.text += '[';
  for (std::size_t r = 0; r < ids.size(); ++r) {
    if (r) out.text += ',';
    auto start = out.text.size();
    if (fields.empty()) out.text += '{';
    for (std::size_t n = 0; n < fields.size(); ++n) {
      const auto& f = fields[n];
      out.text += keys[n];
      if (f.column != npos) {
        auto cell = r * columns.size() + f.column;
        // `cell_end` is row-major. With 3 columns, row 1 column 2 is cell 5, which spans
        // cell_end[4] to cell_end[5].
        auto from = cell ? cell_end[cell - 1] : 0;
        out.text.append(cells, from, cell_end[cell] - from);
      } else {
        out.text += items[r * tables.size() + f.table];
        out.text += ']';
      }
    }
    out.text += '}';
    // Each row's offset and length within `text`.
    out.rows.emplace_back(start, out.text.size() - start);
  }
  out.text += ']';
  // Stored only if no write began or ended during the read.
  if (keep && pool_.generation().still(generation)) cache_->store(key, generation, out);
  return out;
}

// A fast path that never waits. It answers nullopt when there is no cache, when the read is not of
// one channel, when no reader is idle, when there is no stable generation, when another commit is
// unseen, when the session has ended, when the reader lacks the right, or on a miss.
std::optional<MessageRows> SqlStore::kept_message_rows(const rest::TableQuery& q,
                                                       const std::string& user_id,
                                                       const std::string& session_id) {
  if (!cache_) return std::nullopt;
  auto planned = plan_page(q, user_id);
  if (!planned || !planned->one_channel) return std::nullopt;
  auto db = pool_.try_reader();
  if (!db) return std::nullopt;
  auto& lite = static_cast<SqliteDatabase&>(**db);
  auto generation = pool_.generation().stable();
  if (!generation) return std::nullopt;
  // As in read_message_rows: one snapshot for the checks and the look-up, any commit unseen by
  // this connection moves the generation, and the rights are checked before the cache is
  // consulted. The session is checked here too, as it is for every request.
  ReadTransaction snapshot(lite);
  if (lite.others_committed()) {
    pool_.generation().others_committed();
    return std::nullopt;
  }
  {
    auto s = lite.prepare(
        "SELECT 1 FROM auth_session WHERE id = ?1 AND user_id = ?2 AND ended_at IS NULL");
    s.bind_all({session_id, user_id});
    if (!s.step()) return std::nullopt;
  }
  {
    auto s = lite.prepare("SELECT 1 WHERE " + may_read_channel_id_sql("?2"));
    s.bind_all({user_id, *planned->one_channel});
    if (!s.step()) return std::nullopt;
  }
  auto kept = cache_->find(page_key(*planned), *generation);
  if (!kept) return std::nullopt;
  return *kept;
}

namespace {

// Where the dialects differ: the full-text match of bodies and file names, and the highlight.
// Both mark each match with U+E000 and U+E001, which no typed text holds.
struct SearchSql {
  std::string match;  ///< the full-text query text
  std::string hits;   ///< the matching messages; ?3 is the query, ?11 highlight options
  std::string files;  ///< the matching file names of message ?2; ?1 is the query
};

// Placeholders: ?1 reader, ?2 space, ?3 query, ?4 channel, ?5 sender, ?6 from, ?7 before, ?8 and
// ?9 cursor, ?10 limit. Each optional filter is off when its value is NULL. The cursor keeps only
// rows strictly before (created_at, id), which matches the descending order, so the next page
// carries on from the last row.
SearchSql search_sql(Dialect dialect, std::string_view query) {
  const std::string filters =
      "AND (?4 IS NULL OR m.channel_id = ?4) AND (?5 IS NULL OR m.user_id = ?5) "
      "AND (?6 IS NULL OR m.created_at >= ?6) AND (?7 IS NULL OR m.created_at < ?7) "
      "AND (?8 IS NULL OR m.created_at < ?8 OR (m.created_at = ?8 AND m.id < ?9)) "
      "ORDER BY m.created_at DESC, m.id DESC LIMIT ?10";
  const std::string from =
      "FROM message m JOIN channel c ON c.id = m.channel_id JOIN app_user u ON u.id = m.user_id "
      "WHERE c.space_id = ?2 AND m.deleted_at IS NULL AND m.channel_id IN (" +
      readable_channels_sql() + ") ";
  if (dialect == Dialect::Sqlite) {
    // Hits match on the body or on any attachment's file name; the highlight subquery gives NULL
    // when only a file name matched.
    return {fts_query(query),
            "SELECT m.id, m.channel_id, c.name, m.parent_id, m.user_id, u.full_name, m.created_at, "
            "(SELECT highlight(message_fts, 0, char(57344), char(57345)) FROM message_fts "
            "WHERE message_fts MATCH ?3 AND rowid = m.rowid), m.body " +
                from +
                "AND (m.rowid IN (SELECT rowid FROM message_fts WHERE message_fts MATCH ?3) "
                "  OR EXISTS (SELECT 1 FROM message_attachment a WHERE a.message_id = m.id AND "
                "a.rowid IN (SELECT rowid FROM attachment_fts WHERE attachment_fts MATCH ?3))) " +
                filters,
            "SELECT a.filename FROM message_attachment a WHERE a.message_id = ?2 AND a.rowid IN "
            "(SELECT rowid FROM attachment_fts WHERE attachment_fts MATCH ?1) "
            "ORDER BY a.created_at, a.rowid"};
  }
  // The headline is computed only when the body matches; otherwise it is NULL and the plain body
  // is shown.
  return {tsquery_text(query),
          "SELECT m.id, m.channel_id, c.name, m.parent_id, m.user_id, u.full_name, m.created_at, "
          "CASE WHEN m.search_words @@ to_tsquery('banterly_search', ?3) THEN "
          "ts_headline('banterly_search', m.body, to_tsquery('banterly_search', ?3), ?11) END, "
          "m.body " +
              from +
              "AND (m.search_words @@ to_tsquery('banterly_search', ?3) "
              "  OR EXISTS (SELECT 1 FROM message_attachment a WHERE a.message_id = m.id AND "
              "a.search_words @@ to_tsquery('banterly_search', ?3))) " +
              filters,
          "SELECT a.filename FROM message_attachment a WHERE a.message_id = ?2 "
          "AND a.search_words @@ to_tsquery('banterly_search', ?1) "
          "ORDER BY a.created_at, a.rowid"};
}

}  // namespace

void SqlStore::index_waiting_messages() {
  // Messages that wait for the search index (see the schema's `message_fts_queue`) are indexed
  // before a search reads it, so a search finds every message stored before it began.
  if (pool_.dialect() != Dialect::Sqlite) return;
  {
    auto db = pool_.reader();
    auto s = db->prepare("SELECT EXISTS (SELECT 1 FROM message_fts_queue)");
    // A cheap read first, so the writer lock is taken only when messages are queued.
    if (!s.step() || s.integer(0) == 0) return;
  }
  auto db = pool_.writer();
  Transaction tx(*db);
  index_queued_messages(*db);
  tx.commit();
}

json SqlStore::search_messages(const SearchArgs& a, const std::string& user_id) {
  json out = json::array();
  auto sql = search_sql(pool_.dialect(), a.query);
  // A query with nothing to search for returns an empty array without touching the database.
  if (sql.match.empty()) return out;
  index_waiting_messages();
  auto db = pool_.reader();
  auto s = db->prepare(sql.hits);
  // The bind order fills ?1..?10. The cursor is the (created_at, id) pair decoded from an earlier
  // `next_cursor`.
  s.bind_all({user_id, a.space_id, sql.match, opt(a.conversation_id), opt(a.sender_id),
              opt(a.after), opt(a.before), a.cursor ? Value{a.cursor->first} : Value{nullptr},
              a.cursor ? Value{a.cursor->second} : Value{nullptr}, std::int64_t{a.limit}});
  if (pool_.dialect() == Dialect::Postgres) {
    // Only the PostgreSQL SQL uses ?11, the options for `ts_headline`.
    s.bind(11,
           std::string("StartSel=\"\xee\x80\x80\", StopSel=\"\xee\x80\x81\", HighlightAll=true"));
  }
  while (s.step()) {
    json row;
    row["id"] = s.text(0);
    row["conversation_id"] = s.text(1);
    row["conversation_name"] = s.is_null(2) ? json(nullptr) : json(s.text(2));
    row["parent_id"] = s.is_null(3) ? json(nullptr) : json(s.text(3));
    row["user_id"] = s.text(4);
    row["sender_name"] = s.is_null(5) ? json(nullptr) : json(s.text(5));
    row["created_at"] = s.text(6);
    // A hit on a file name alone shows the body as it is.
    row["highlighted"] = s.is_null(7) ? s.text(8) : s.text(7);
    // Runs on the same connection while the hits are still being stepped through.
    auto files = db->prepare(sql.files);
    files.bind_all({sql.match, s.text(0)});
    row["matched_files"] = json::array();
    while (files.step()) row["matched_files"].push_back(files.text(0));
    // The row's created_at and id as a base64url JSON array: the pair that ?8 and ?9 take for the
    // next page.
    row["next_cursor"] = base64url_encode(json::array({s.text(6), s.text(0)}).dump());
    out.push_back(std::move(row));
  }
  return out;
}

void SqlStore::insert_stored_file(const StoredFile& f) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO stored_file (id, content_type, filename, size, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5)")
      .bind_all({f.id, f.content_type, f.filename, f.size, f.created_at})
      .run();
}

std::optional<StoredFile> SqlStore::find_stored_file(const std::string& id) {
  auto db = pool_.reader();
  auto s = db->prepare(
      "SELECT id, content_type, filename, size, created_at FROM stored_file WHERE id = ?1");
  s.bind_all({id});
  if (!s.step()) return std::nullopt;
  return StoredFile{s.text(0), s.text(1), s.text(2), s.integer(3), s.text(4)};
}

void SqlStore::insert_space(const SpaceRecord& sp) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO space (id, name, color, invite_code, created_by, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind_all({sp.id, sp.name, sp.color, opt(sp.invite_code), sp.created_by, sp.created_at})
      .run();
}

void SqlStore::insert_space_member(const std::string& space_id, const std::string& user_id,
                                   const std::string& role) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO space_member (space_id, user_id, role, joined_at) VALUES (?1, ?2, ?3, ?4)")
      .bind_all({space_id, user_id, role, format_iso(now_ms())})
      .run();
}

void SqlStore::insert_hub(const HubRecord& h) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO hub (id, space_id, name, visibility, description, created_by, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .bind_all(
          {h.id, h.space_id, h.name, h.visibility, opt(h.description), h.created_by, h.created_at})
      .run();
}

void SqlStore::insert_hub_member(const std::string& hub_id, const std::string& user_id) {
  auto db = pool_.writer();
  db->prepare("INSERT INTO hub_member (hub_id, user_id, added_at) VALUES (?1, ?2, ?3)")
      .bind_all({hub_id, user_id, format_iso(now_ms())})
      .run();
}

void SqlStore::insert_channel(const ChannelRecord& c) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO channel (id, space_id, hub_id, kind, name, topic, dm_key, created_by, "
        "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
      .bind_all({c.id, c.space_id, opt(c.hub_id), c.kind, opt(c.name), opt(c.topic), opt(c.dm_key),
                 c.created_by, c.created_at})
      .run();
}

void SqlStore::insert_channel_member(const std::string& channel_id, const std::string& user_id) {
  auto db = pool_.writer();
  db->prepare("INSERT INTO channel_member (channel_id, user_id, joined_at) VALUES (?1, ?2, ?3)")
      .bind_all({channel_id, user_id, format_iso(now_ms())})
      .run();
}

void SqlStore::insert_message(const MessageRecord& m) {
  auto db = pool_.writer();
  Transaction tx(*db);
  db->prepare(
        "INSERT INTO message (id, channel_id, user_id, body, emphasis, parent_id, created_at, "
        "client_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind_all({m.id, m.channel_id, m.user_id, m.body, opt(m.emphasis), opt(m.parent_id),
                 m.created_at, opt(m.client_id)})
      .run();
  // A reply updates its thread root, and the channel is touched, in the same transaction as the
  // insert, so they commit together.
  if (m.parent_id) update_thread_root(*db, *m.parent_id);
  touch_channel(*db, m.channel_id, m.created_at);
  tx.commit();
}

void SqlStore::insert_reaction(const std::string& message_id, const std::string& user_id,
                               const std::string& emoji) {
  auto db = pool_.writer();
  // A repeated reaction does nothing instead of failing.
  db->prepare(
        "INSERT INTO message_reaction (message_id, user_id, emoji, created_at) "
        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING")
      .bind_all({message_id, user_id, emoji, format_iso(now_ms())})
      .run();
}

void SqlStore::insert_attachment(const AttachmentRecord& a) {
  auto db = pool_.writer();
  Transaction tx(*db);
  // The space's storage count is what its settings show and what uploads are checked against.
  db->prepare(
        "UPDATE space SET storage_bytes = storage_bytes + ?2 "
        "WHERE id = (SELECT space_id FROM channel WHERE id = ?1)")
      .bind_all({a.channel_id, a.size + a.thumbnail_size.value_or(0)})
      .run();
  // Runs in the same transaction, so the count and the row commit together.
  insert_attachment_row(*db, a);
  tx.commit();
}

void SqlStore::insert_invite(const InviteRecord& i) {
  auto db = pool_.writer();
  db->prepare(
        "INSERT INTO invite (id, space_id, email, role, token_hash, created_by, created_at, "
        "hub_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind_all({i.id, i.space_id, i.email, i.role, i.token_hash, i.created_by, i.created_at,
                 opt(i.hub_id)})
      .run();
}

bool SqlStore::empty() {
  auto db = pool_.reader();
  auto s = db->prepare("SELECT count(*) FROM app_user");
  s.step();
  // `count(*)` always returns one row, so the step result needs no check.
  return s.integer(0) == 0;
}

}  // namespace banterly::db
