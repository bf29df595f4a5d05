#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backend/db/database.hpp"

namespace banterly::db {

/// A connection to one SQLite file (WAL, foreign keys on). Owns the handle.
class SqliteDatabase final : public Database {
 public:
  /// Opens or creates the database file; throws DbError when it cannot.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase() override;

  Dialect dialect() const override { return Dialect::Sqlite; }
  void exec(std::string_view sql) override;
  int changes() const override;
  void begin_write() override;
  void commit() override;
  void rollback() override;

  /// Begins a read transaction: every statement until `end_read` sees one snapshot, taken by the
  /// first of them.
  void begin_read();
  /// Ends the read transaction.
  void end_read();
  /// True when some other connection (this process's writer, or another process) committed
  /// since this connection last asked; true on the first call. Inside a read transaction it
  /// starts the snapshot and answers for it.
  bool others_committed();

  /// The raw handle, for SQLite calls this wrapper lacks; the connection keeps owning it.
  sqlite3* handle() const { return db_.get(); }

 protected:
  std::unique_ptr<Cursor> compile(std::string_view sql, bool keep) override;

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
  std::int64_t data_version_ = -1;
};

}  // namespace banterly::db
