/*
 * Opens the database named by its address and provides the shared statement and transaction
 * helpers. prepare hands out compiled cursors from a pool kept for each SQL text, and a
 * Statement's destructor resets its cursor and returns it to that pool, so repeated SQL is reused
 * instead of compiled again. A Transaction begins a write when constructed and rolls back when
 * destroyed unless commit completed.
 */
#include "backend/db/database.hpp"

#include "backend/db/postgres_database.hpp"
#include "backend/db/sqlite_database.hpp"

namespace banterly::db {

bool is_postgres_url(std::string_view target) {
  return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::unique_ptr<Database> open_database(const std::string& target) {
  if (is_postgres_url(target)) return std::make_unique<PostgresDatabase>(target);
  return std::make_unique<SqliteDatabase>(target);
}

Statement::~Statement() {
  // A statement without a cursor or without a pool has nothing to return.
  if (!cursor_ || !home_) return;
  try {
    cursor_->reset();
    home_->push_back(std::move(cursor_));
  } catch (const std::exception&) {
    // A statement that cannot be made ready again is simply not kept.
  }
}

Statement& Statement::bind_all(const std::vector<Value>& values) {
  // Parameters are numbered from 1, so values[0] binds to ?1.
  for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

void Statement::run() {
  while (step()) {
  }
}

std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}

std::optional<std::int64_t> Statement::opt_integer(int col) const {
  if (is_null(col)) return std::nullopt;
  return integer(col);
}

Statement Database::prepare(std::string_view sql) {
  auto it = kept_.find(sql);
  if (it != kept_.end() && !it->second.empty()) {
    auto cursor = std::move(it->second.back());
    it->second.pop_back();
    return Statement(std::move(cursor), &it->second);
  }
  // At most kMaxKept distinct SQL texts get a pool; a new text beyond that is compiled without
  // keeping, and its cursor is dropped when the statement ends.
  const bool keep = it != kept_.end() || kept_.size() < kMaxKept;
  auto cursor = compile(sql, keep);
  if (!keep) return Statement(std::move(cursor), nullptr);
  if (it == kept_.end()) it = kept_.emplace(std::string(sql), Statement::Home{}).first;
  return Statement(std::move(cursor), &it->second);
}

Transaction::Transaction(Database& db) : db_(db) { db_.begin_write(); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.rollback();
    } catch (const std::exception&) {
      // Nothing more can be done while unwinding; the database rolls back on its own when the
      // connection closes.
    }
  }
}

void Transaction::commit() {
  db_.commit();
  // done_ is set only after commit returns, so a commit that throws still gets a rollback attempt
  // from the destructor.
  done_ = true;
}

}  // namespace banterly::db
