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

  /// A statement prepared on this connection: its server-side name and parameter count.
  struct Prepared {
    std::string name;
    int parameters = 0;
  };
  /// The statement of this SQL text, prepared on first use (again after a reconnection).
  const Prepared& statement(const std::string& sql);

  /// Whether the server dropped the connection while no transaction was open (so nothing is
  /// lost by connecting again).
  [[nodiscard]] bool lost_outside_transaction() const;
  /// Connects again after the server dropped the connection; throws DbError when it cannot.
  void reconnect();

 protected:
  std::unique_ptr<Cursor> compile(std::string_view sql, bool keep) override;

 private:
  struct Finisher {
    void operator()(PGconn* c) const { PQfinish(c); }
  };
  std::unique_ptr<PGconn, Finisher> conn_;
  /// The statements prepared on this connection, by their SQL text.
  std::unordered_map<std::string, Prepared> prepared_;
  std::size_t statements_ = 0;
  bool in_transaction_ = false;
  int changes_ = 0;
};

}  // namespace banterly::db
