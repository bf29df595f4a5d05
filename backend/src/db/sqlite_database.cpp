#include "backend/db/sqlite_database.hpp"

#include "backend/util/storage_full.hpp"

namespace banterly::db {

namespace {

bool storage_ran_out(sqlite3* db) {
  return db && ((sqlite3_errcode(db) & 0xff) == SQLITE_FULL ||
                ((sqlite3_errcode(db) & 0xff) == SQLITE_IOERR &&
                 is_out_of_space(sqlite3_system_errno(db))));
}

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  auto message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  if (storage_ran_out(db)) throw StorageFull(message);
  throw DbError(message);
}

class SqliteCursor final : public Cursor {
 public:
  SqliteCursor(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~SqliteCursor() override { sqlite3_finalize(stmt_); }
  SqliteCursor(const SqliteCursor&) = delete;
  SqliteCursor& operator=(const SqliteCursor&) = delete;

  void bind(int index, const Value& value) override {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(stmt_, index);
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(stmt_, index, *d);
    } else {
      const auto& t = std::get<std::string>(value);
      rc = sqlite3_bind_text(stmt_, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail(db_, "cannot bind a parameter");
  }

  bool step() override {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "statement failed");
  }

  bool is_null(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

  std::string text(int col) const override {
    const auto* p = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : "";
  }

  std::string_view text_view(int col) const override {
    const auto* p = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
  }

  std::int64_t integer(int col) const override { return sqlite3_column_int64(stmt_, col); }

  void reset() override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// SQLite counts every allocation under one process-wide mutex unless told not to; with several
// request workers reading at once that mutex was a large part of a page read. The counts are
// never read here. This must run before SQLite is first used (later it is refused, harmlessly).
void configure_sqlite_once() {
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)configured;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
  configure_sqlite_once();
  sqlite3* raw = nullptr;
  // Each connection is used by one thread at a time (its owner holds a lock), so SQLite's own
  // per-call mutex is not needed.
  int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) fail(raw, "cannot open the database");
  sqlite3_busy_timeout(raw, 5000);
  // WAL with synchronous=NORMAL: a committed transaction survives a crash of this process; the
  // log is synced at checkpoints. A larger page cache and in-memory temporaries keep reads and
  // sorts off the disk.
  exec(
      "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; "
      "PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;");
}

SqliteDatabase::~SqliteDatabase() { forget_kept(); }

void SqliteDatabase::exec(std::string_view sql) {
  std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string message = err ? err : "unknown error";
    sqlite3_free(err);
    if (storage_ran_out(db_.get())) throw StorageFull("SQL failed: " + message);
    throw DbError("SQL failed: " + message);
  }
}

std::unique_ptr<Cursor> SqliteDatabase::compile(std::string_view sql, bool keep) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                         keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr) != SQLITE_OK) {
    fail(db_.get(), "cannot prepare a statement");
  }
  return std::make_unique<SqliteCursor>(db_.get(), stmt);
}

int SqliteDatabase::changes() const { return sqlite3_changes(db_.get()); }

void SqliteDatabase::begin_write() { prepare("BEGIN IMMEDIATE").run(); }

void SqliteDatabase::commit() { prepare("COMMIT").run(); }

void SqliteDatabase::rollback() { prepare("ROLLBACK").run(); }

void SqliteDatabase::begin_read() { prepare("BEGIN").run(); }

void SqliteDatabase::end_read() { prepare("COMMIT").run(); }

bool SqliteDatabase::others_committed() {
  auto s = prepare("PRAGMA data_version");
  if (!s.step()) fail(db_.get(), "cannot read the data version");
  auto version = s.integer(0);
  bool changed = version != data_version_;
  data_version_ = version;
  return changed;
}

}  // namespace banterly::db
