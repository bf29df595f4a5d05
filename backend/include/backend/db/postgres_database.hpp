#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/db/database.hpp"

namespace banterly::db {

/// SQL written with `?N` parameters, as PostgreSQL takes it (`$N`), and the highest N used.
/// Quoted texts, quoted names and comments are left alone. PostgreSQL infers each parameter's
/// type from where it stands, which `?N IS NULL` does not tell: such a test reads the parameter
/// as text (our SQL tests only texts for NULL), and a parameter the SQL never uses is text too.
struct PostgresSql {
  std::string text;
  int parameters = 0;
  std::vector<unsigned> types;  ///< per parameter: 0 to infer, or the text type's id
};
PostgresSql postgres_sql(std::string_view sql);

/// A connection to a PostgreSQL server (libpq), from a `postgresql://` address. Statements are
/// prepared on the server once per connection and run with their values bound as text.
class PostgresDatabase final : public Database {
 public:
  /// Connects; throws DbError (without the address, which may hold a password) when it cannot.
  explicit PostgresDatabase(const std::string& url);
  ~PostgresDatabase() override;

  Dialect dialect() const override { return Dialect::Postgres; }
  void exec(std::string_view sql) override;
  int changes() const override { return changes_; }
  void begin_write() override;
  void commit() override;
  void rollback() override;
  void ensure_open() override;

  /// The raw connection, for libpq calls this wrapper lacks (LISTEN, NOTIFY); the connection
  /// keeps owning it.
  PGconn* handle() const { return conn_.get(); }

  /// Runs a result's checks: throws DbError (StorageFull when the server's disk is full) unless
  /// it succeeded; records the rows a write changed.
  void check(PGresult* result, std::string_view what);

 protected:
  std::unique_ptr<Cursor> compile(std::string_view sql, bool keep) override;

 private:
  struct Finisher {
    void operator()(PGconn* c) const { PQfinish(c); }
  };
  std::unique_ptr<PGconn, Finisher> conn_;
  /// The server-side name of each statement prepared on this connection, by its SQL text.
  std::unordered_map<std::string, std::pair<std::string, int>> prepared_;
  int changes_ = 0;
};

}  // namespace banterly::db
