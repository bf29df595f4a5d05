#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace banterly::db {

/// A failed SQLite call; ends the request that caused it (answered as a 500).
struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// One value bound to a statement parameter. Values are always bound, never spliced into SQL.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

/// Turns an optional text into a bound value (null when empty).
inline Value opt(const std::optional<std::string>& v) { return v ? Value{*v} : Value{nullptr}; }

class Statement;

/// An open SQLite connection (WAL, foreign keys on). Owns the handle. Used by one thread at a
/// time (its owner serialises the calls); prepared statements are kept for reuse, so a query
/// is compiled once per connection rather than on every call.
class Database {
 public:
  /// Opens or creates the database file; throws DbError when it cannot.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs one or more statements without parameters (schema, pragmas).
  void exec(std::string_view sql);

  /// Prepares one statement, or takes an idle one of the same text.
  Statement prepare(std::string_view sql);

  /// Rows changed by the last statement.
  int changes() const;

  /// The raw handle, for SQLite calls this wrapper lacks; the Database keeps owning it.
  sqlite3* handle() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
  /// Idle prepared statements by their SQL text (statements built from varying filters are
  /// kept too, up to kMaxKept texts).
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> kept_;
  static constexpr std::size_t kMaxKept = 512;
};

/// A prepared statement with bound parameters; steps through rows.
class Statement {
 public:
  /// Takes ownership of `stmt`, prepared on `db`; when done it goes back to `home` (reset and
  /// unbound) instead of being finalized, when a home is given.
  Statement(sqlite3* db, sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>* home = nullptr)
      : db_(db), stmt_(stmt, Finalizer{home}) {}

  /// Binds parameters ?1..?n in order.
  Statement& bind_all(const std::vector<Value>& values);
  /// Binds one parameter by 1-based index.
  Statement& bind(int index, const Value& value);

  /// Advances to the next row; false when done.
  bool step();
  /// Runs to completion, ignoring rows.
  void run();

  /// Column values of the current row (0-based); the opt_ forms yield nullopt for NULL.
  bool is_null(int col) const;
  std::string text(int col) const;
  std::optional<std::string> opt_text(int col) const;
  std::int64_t integer(int col) const;
  std::optional<std::int64_t> opt_integer(int col) const;

 private:
  struct Finalizer {
    std::vector<sqlite3_stmt*>* home = nullptr;
    void operator()(sqlite3_stmt* s) const;
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

/// Begins a transaction and rolls it back unless committed (RAII).
class Transaction {
 public:
  /// Begins an immediate (write) transaction.
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  /// Commits; without this the destructor rolls back.
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace banterly::db
