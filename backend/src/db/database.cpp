#include "backend/db/database.hpp"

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
}  // namespace

Database::Database(const std::string& path) {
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

Database::~Database() {
  for (auto& [sql, idle] : kept_) {
    for (auto* stmt : idle) sqlite3_finalize(stmt);
  }
}

void Database::exec(std::string_view sql) {
  std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string message = err ? err : "unknown error";
    sqlite3_free(err);
    if (storage_ran_out(db_.get())) throw StorageFull("SQL failed: " + message);
    throw DbError("SQL failed: " + message);
  }
}

Statement Database::prepare(std::string_view sql) {
  auto it = kept_.find(sql);
  if (it != kept_.end() && !it->second.empty()) {
    auto* stmt = it->second.back();
    it->second.pop_back();
    return Statement(db_.get(), stmt, &it->second);
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    fail(db_.get(), "cannot prepare a statement");
  }
  if (it == kept_.end() && kept_.size() < kMaxKept) {
    it = kept_.emplace(std::string(sql), std::vector<sqlite3_stmt*>{}).first;
  }
  return Statement(db_.get(), stmt, it == kept_.end() ? nullptr : &it->second);
}

void Statement::Finalizer::operator()(sqlite3_stmt* s) const {
  if (!home) {
    sqlite3_finalize(s);
    return;
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  home->push_back(s);
}

int Database::changes() const { return sqlite3_changes(db_.get()); }

Statement& Statement::bind_all(const std::vector<Value>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

Statement& Statement::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  auto* s = stmt_.get();
  if (std::holds_alternative<std::nullptr_t>(value)) {
    rc = sqlite3_bind_null(s, index);
  } else if (auto* i = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(s, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(s, index, *d);
  } else {
    const auto& t = std::get<std::string>(value);
    rc = sqlite3_bind_text(s, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) fail(db_, "cannot bind a parameter");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "statement failed");
}

void Statement::run() {
  while (step()) {
  }
}

bool Statement::is_null(int col) const {
  return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL;
}

std::string Statement::text(int col) const {
  const auto* p = sqlite3_column_text(stmt_.get(), col);
  int n = sqlite3_column_bytes(stmt_.get(), col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : "";
}

std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}

std::int64_t Statement::integer(int col) const { return sqlite3_column_int64(stmt_.get(), col); }

std::optional<std::int64_t> Statement::opt_integer(int col) const {
  if (is_null(col)) return std::nullopt;
  return integer(col);
}

Transaction::Transaction(Database& db) : db_(db) { db_.prepare("BEGIN IMMEDIATE").run(); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.prepare("ROLLBACK").run();
    } catch (const std::exception&) {
      // Nothing more can be done while unwinding; SQLite rolls back on its own when the
      // connection closes.
    }
  }
}

void Transaction::commit() {
  db_.prepare("COMMIT").run();
  done_ = true;
}

}  // namespace banterly::db
