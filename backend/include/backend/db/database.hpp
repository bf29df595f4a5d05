#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace banterly::db {

/// A failed database call; ends the request that caused it (answered as a 500).
struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// One value bound to a statement parameter. Values are always bound, never spliced into SQL.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

/// Turns an optional text into a bound value (null when empty).
inline Value opt(const std::optional<std::string>& v) { return v ? Value{*v} : Value{nullptr}; }

/// Which SQL a connection speaks. Statements are written once where the dialects agree; the few
/// that differ (full-text search, schema steps) are chosen by this.
enum class Dialect { Sqlite, Postgres };

/// True for a `postgresql://` or `postgres://` address; anything else names a SQLite file.
bool is_postgres_url(std::string_view target);

/// One prepared statement on its connection: what each database implements. Parameters are
/// written `?1`..`?n` in every dialect.
class Cursor {
 public:
  virtual ~Cursor() = default;
  /// Binds one parameter by 1-based index.
  virtual void bind(int index, const Value& value) = 0;
  /// Runs the statement on the first call, then advances to the next row; false when done.
  virtual bool step() = 0;
  virtual bool is_null(int col) const = 0;
  virtual std::string text(int col) const = 0;
  /// A text column without copying it; valid until the next step or reset.
  virtual std::string_view text_view(int col) const = 0;
  /// An integer column; a boolean reads as 1 or 0 in every dialect.
  virtual std::int64_t integer(int col) const = 0;
  /// Makes the statement ready to run again with new values.
  virtual void reset() = 0;
};

/// A prepared statement with bound parameters; steps through rows. When it ends, its statement
/// goes back to the connection for the next use of the same SQL text.
class Statement {
 public:
  using Home = std::vector<std::unique_ptr<Cursor>>;
  Statement(std::unique_ptr<Cursor> cursor, Home* home) : cursor_(std::move(cursor)), home_(home) {}
  Statement(Statement&& other) noexcept = default;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  /// Binds parameters ?1..?n in order.
  Statement& bind_all(const std::vector<Value>& values);
  /// Binds one parameter by 1-based index.
  Statement& bind(int index, const Value& value) {
    cursor_->bind(index, value);
    return *this;
  }

  /// Advances to the next row; false when done.
  bool step() { return cursor_->step(); }
  /// Runs to completion, ignoring rows.
  void run();

  /// Column values of the current row (0-based); the opt_ forms yield nullopt for NULL.
  bool is_null(int col) const { return cursor_->is_null(col); }
  std::string text(int col) const { return cursor_->text(col); }
  std::string_view text_view(int col) const { return cursor_->text_view(col); }
  std::optional<std::string> opt_text(int col) const;
  std::int64_t integer(int col) const { return cursor_->integer(col); }
  std::optional<std::int64_t> opt_integer(int col) const;

 private:
  std::unique_ptr<Cursor> cursor_;
  Home* home_;
};

/// An open connection to the backend's database (a SQLite file or a PostgreSQL server). Used by
/// one thread at a time (its pool hands it out); prepared statements are kept for reuse, so a
/// query is compiled once per connection rather than on every call.
class Database {
 public:
  Database() = default;
  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// The SQL this connection speaks.
  virtual Dialect dialect() const = 0;

  /// Runs one or more statements without parameters (schema steps).
  virtual void exec(std::string_view sql) = 0;

  /// Prepares one statement, or takes an idle one of the same text.
  Statement prepare(std::string_view sql);

  /// Rows changed by the last INSERT, UPDATE or DELETE.
  virtual int changes() const = 0;

  /// Begins a write transaction. Writes are serialised as on SQLite, across every process
  /// sharing the database, so a check and the change it allows see the same data.
  virtual void begin_write() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;

  /// Reconnects a connection the server dropped (PostgreSQL); called before each use.
  virtual void ensure_open() {}

 protected:
  /// Compiles a statement; `keep` tells whether it will be kept for reuse.
  virtual std::unique_ptr<Cursor> compile(std::string_view sql, bool keep) = 0;
  /// Drops the kept statements (before the connection closes or reconnects).
  void forget_kept() { kept_.clear(); }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  /// Idle prepared statements by their SQL text (statements built from varying filters are
  /// kept too, up to kMaxKept texts).
  std::unordered_map<std::string, Statement::Home, TextHash, std::equal_to<>> kept_;
  static constexpr std::size_t kMaxKept = 512;
};

/// Opens a connection: PostgreSQL for a `postgresql://` address, else the SQLite file at that
/// path (created when missing). Throws DbError when it cannot.
std::unique_ptr<Database> open_database(const std::string& target);

/// Begins a write transaction and rolls it back unless committed (RAII).
class Transaction {
 public:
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
