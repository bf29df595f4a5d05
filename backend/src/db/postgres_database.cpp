#include "backend/db/postgres_database.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

#include "backend/util/storage_full.hpp"

namespace banterly::db {

namespace {

struct ResultClear {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultClear>;

// Every write transaction takes this lock first, so writes go one at a time across all the
// processes sharing the database, as they do on SQLite: the chat calls check a rule and make the
// change it allows in one transaction, and must not see another write land in between.
constexpr std::string_view kBeginWrite = "BEGIN; SELECT pg_advisory_xact_lock(1650552436)";

bool is_read(std::string_view sql) {
  while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n')) sql.remove_prefix(1);
  return sql.starts_with("SELECT") || sql.starts_with("WITH");
}

class PostgresCursor final : public Cursor {
 public:
  /// A kept statement runs by its SQL text's prepared name; one that is not kept carries its
  /// translated text and runs unnamed.
  PostgresCursor(PostgresDatabase& db, std::string sql, std::optional<PostgresSql> unnamed)
      : db_(db), sql_(std::move(sql)), unnamed_(std::move(unnamed)), read_(is_read(sql_)) {
    values_.resize(unnamed_ ? unnamed_->parameters : db_.statement(sql_).parameters);
  }

  void bind(int index, const Value& value) override {
    if (index < 1) throw DbError("cannot bind a parameter: bad index");
    if (static_cast<std::size_t>(index) > values_.size()) values_.resize(index);
    auto& slot = values_[index - 1];
    if (std::holds_alternative<std::nullptr_t>(value)) {
      slot.reset();
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
      slot = std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
      slot = std::string(buf, end);
    } else {
      slot = std::get<std::string>(value);
    }
  }

  bool step() override {
    if (!result_) {
      std::vector<const char*> values;
      std::vector<int> lengths;
      values.reserve(values_.size());
      for (const auto& v : values_) {
        values.push_back(v ? v->data() : nullptr);
        lengths.push_back(v ? static_cast<int>(v->size()) : 0);
      }
      try {
        run(values, lengths);
      } catch (const DbError&) {
        // The server dropped the connection (a restart, a fail-over, an administrator): a read
        // outside a transaction runs again on a new connection. A write is not repeated, since
        // it may have been done before the answer was lost.
        if (!read_ || !db_.lost_outside_transaction()) throw;
        db_.reconnect();
        run(values, lengths);
      }
      rows_ = PQntuples(result_.get());
      row_ = -1;
    }
    return ++row_ < rows_;
  }

  bool is_null(int col) const override { return PQgetisnull(result_.get(), row_, col) != 0; }

  std::string text(int col) const override {
    const char* v = PQgetvalue(result_.get(), row_, col);
    return std::string(v, static_cast<std::size_t>(PQgetlength(result_.get(), row_, col)));
  }

  std::string_view text_view(int col) const override {
    return {PQgetvalue(result_.get(), row_, col),
            static_cast<std::size_t>(PQgetlength(result_.get(), row_, col))};
  }

  std::int64_t integer(int col) const override {
    const char* v = PQgetvalue(result_.get(), row_, col);
    const auto size = static_cast<std::size_t>(PQgetlength(result_.get(), row_, col));
    // Booleans come back as "t" and "f"; SQLite has 1 and 0 for them.
    if (size == 1 && (*v == 't' || *v == 'f')) return *v == 't' ? 1 : 0;
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(v, v + size, n);
    if (ec == std::errc() && end == v + size) return n;
    return static_cast<std::int64_t>(std::strtod(v, nullptr));  // numeric sums and the like
  }

  void reset() override {
    result_.reset();
    for (auto& v : values_) v.reset();
  }

 private:
  void run(const std::vector<const char*>& values, const std::vector<int>& lengths) {
    const int n = static_cast<int>(values.size());
    if (unnamed_) {
      unnamed_->types.resize(values.size(), 0);
      result_.reset(PQexecParams(db_.handle(), unnamed_->text.c_str(), n, unnamed_->types.data(),
                                 values.data(), lengths.data(), nullptr, 0));
    } else {
      const auto& name = db_.statement(sql_).name;
      result_.reset(
          PQexecPrepared(db_.handle(), name.c_str(), n, values.data(), lengths.data(), nullptr, 0));
    }
    db_.check(result_.get(), "statement failed");
  }

  PostgresDatabase& db_;
  std::string sql_;
  std::optional<PostgresSql> unnamed_;
  bool read_;
  std::vector<std::optional<std::string>> values_;
  ResultPtr result_;
  int rows_ = 0;
  int row_ = -1;
};

void ignore_notice(void*, const char*) {}

}  // namespace

PostgresSql postgres_sql(std::string_view sql) {
  PostgresSql out;
  out.text.reserve(sql.size() + 8);
  std::vector<bool> used;
  std::size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      // A quoted text or name, with doubled quotes inside.
      auto end = sql.find(c, i + 1);
      while (end != std::string_view::npos && end + 1 < sql.size() && sql[end + 1] == c) {
        end = sql.find(c, end + 2);
      }
      end = end == std::string_view::npos ? sql.size() : end + 1;
      out.text.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      auto end = sql.find('\n', i);
      end = end == std::string_view::npos ? sql.size() : end;
      out.text.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      std::size_t end = i + 1;
      int n = 0;
      while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') {
        n = n * 10 + (sql[end] - '0');
        ++end;
      }
      out.parameters = std::max(out.parameters, n);
      if (used.size() < static_cast<std::size_t>(n)) used.resize(n);
      used[n - 1] = true;
      out.text += '$';
      out.text.append(sql.substr(i + 1, end - i - 1));
      if (sql.substr(end).starts_with(" IS NULL") || sql.substr(end).starts_with(" IS NOT NULL")) {
        out.text += "::text";
      }
      i = end;
    } else {
      out.text.push_back(c);
      ++i;
    }
  }
  constexpr unsigned kTextType = 25;
  out.types.assign(out.parameters, 0);
  for (int p = 0; p < out.parameters; ++p) {
    if (!used[p]) out.types[p] = kTextType;
  }
  return out;
}

PostgresDatabase::PostgresDatabase(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
  if (!conn_) throw DbError("cannot connect to PostgreSQL: out of memory");
  if (PQstatus(conn_.get()) != CONNECTION_OK) {
    throw DbError(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn_.get()));
  }
  PQsetNoticeProcessor(conn_.get(), ignore_notice, nullptr);
  if (PQsetClientEncoding(conn_.get(), "UTF8") != 0) {
    throw DbError("cannot use UTF-8 with this PostgreSQL server");
  }
}

PostgresDatabase::~PostgresDatabase() { forget_kept(); }

void PostgresDatabase::check(PGresult* result, std::string_view what) {
  auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_TUPLES_OK) return;
  if (status == PGRES_COMMAND_OK) {
    std::string_view command = PQcmdStatus(result);
    if (command.starts_with("INSERT") || command.starts_with("UPDATE") ||
        command.starts_with("DELETE")) {
      changes_ = std::atoi(PQcmdTuples(result));
    }
    return;
  }
  std::string message = std::string(what) + ": " +
                        (result ? PQresultErrorMessage(result) : PQerrorMessage(conn_.get()));
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  // 53100 is disk_full: the server could not write.
  if (state && std::string_view(state) == "53100") throw StorageFull(message);
  throw DbError(message);
}

void PostgresDatabase::exec(std::string_view sql) {
  ResultPtr result(PQexec(conn_.get(), std::string(sql).c_str()));
  check(result.get(), "SQL failed");
}

const PostgresDatabase::Prepared& PostgresDatabase::statement(const std::string& sql) {
  auto it = prepared_.find(sql);
  if (it != prepared_.end()) return it->second;
  auto translated = postgres_sql(sql);
  Prepared p{"s" + std::to_string(++statements_), translated.parameters};
  auto prepare = [&] {
    ResultPtr result(PQprepare(conn_.get(), p.name.c_str(), translated.text.c_str(),
                               translated.parameters, translated.types.data()));
    check(result.get(), "cannot prepare a statement");
  };
  try {
    prepare();
  } catch (const DbError&) {
    // Preparing changes nothing: on a dropped connection, prepare again on a new one.
    if (!lost_outside_transaction()) throw;
    reconnect();
    prepare();
  }
  return prepared_.emplace(sql, std::move(p)).first->second;
}

std::unique_ptr<Cursor> PostgresDatabase::compile(std::string_view sql, bool keep) {
  if (!keep) return std::make_unique<PostgresCursor>(*this, std::string(sql), postgres_sql(sql));
  return std::make_unique<PostgresCursor>(*this, std::string(sql), std::nullopt);
}

void PostgresDatabase::begin_write() {
  try {
    exec(kBeginWrite);
  } catch (const DbError&) {
    // Nothing was done yet: on a dropped connection, begin again on a new one.
    if (!lost_outside_transaction()) throw;
    reconnect();
    exec(kBeginWrite);
  }
  in_transaction_ = true;
}

void PostgresDatabase::commit() {
  in_transaction_ = false;
  exec("COMMIT");
}

void PostgresDatabase::rollback() {
  in_transaction_ = false;
  exec("ROLLBACK");
}

bool PostgresDatabase::lost_outside_transaction() const {
  return PQstatus(conn_.get()) != CONNECTION_OK && !in_transaction_;
}

void PostgresDatabase::ensure_open() {
  // Reads what the server may have sent meanwhile: a connection it closed shows as bad.
  PQconsumeInput(conn_.get());
  if (PQstatus(conn_.get()) != CONNECTION_OK) reconnect();
}

void PostgresDatabase::reconnect() {
  // Statements prepared on the old connection are gone with it; they are prepared again on
  // first use.
  prepared_.clear();
  in_transaction_ = false;
  PQreset(conn_.get());
  if (PQstatus(conn_.get()) != CONNECTION_OK) {
    throw DbError(std::string("cannot reconnect to PostgreSQL: ") + PQerrorMessage(conn_.get()));
  }
  PQsetClientEncoding(conn_.get(), "UTF8");
}

}  // namespace banterly::db
