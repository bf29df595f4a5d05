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

class PostgresCursor final : public Cursor {
 public:
  PostgresCursor(PostgresDatabase& db, std::string name, PostgresSql sql)
      : db_(db),
        name_(std::move(name)),
        text_(std::move(sql.text)),
        types_(std::move(sql.types)),
        values_(sql.parameters) {}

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
      const int n = static_cast<int>(values.size());
      types_.resize(values.size(), 0);
      result_.reset(name_.empty() ? PQexecParams(db_.handle(), text_.c_str(), n, types_.data(),
                                                 values.data(), lengths.data(), nullptr, 0)
                                  : PQexecPrepared(db_.handle(), name_.c_str(), n, values.data(),
                                                   lengths.data(), nullptr, 0));
      db_.check(result_.get(), "statement failed");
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
  PostgresDatabase& db_;
  std::string name_;  ///< the prepared statement's name; empty for one run without keeping
  std::string text_;
  std::vector<Oid> types_;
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

std::unique_ptr<Cursor> PostgresDatabase::compile(std::string_view sql, bool keep) {
  auto it = prepared_.find(std::string(sql));
  if (it == prepared_.end()) {
    auto translated = postgres_sql(sql);
    if (!keep) return std::make_unique<PostgresCursor>(*this, "", std::move(translated));
    auto name = "s" + std::to_string(prepared_.size() + 1);
    ResultPtr result(PQprepare(conn_.get(), name.c_str(), translated.text.c_str(),
                               translated.parameters, translated.types.data()));
    check(result.get(), "cannot prepare a statement");
    it = prepared_.emplace(std::string(sql), std::pair{name, translated.parameters}).first;
  }
  PostgresSql prepared;
  prepared.parameters = it->second.second;
  return std::make_unique<PostgresCursor>(*this, it->second.first, std::move(prepared));
}

void PostgresDatabase::begin_write() { exec(kBeginWrite); }

void PostgresDatabase::commit() { exec("COMMIT"); }

void PostgresDatabase::rollback() { exec("ROLLBACK"); }

void PostgresDatabase::ensure_open() {
  if (PQstatus(conn_.get()) == CONNECTION_OK) return;
  // The server closed the connection (a restart, an administrator): connect again; statements
  // prepared on the old connection are gone with it.
  forget_kept();
  prepared_.clear();
  PQreset(conn_.get());
  if (PQstatus(conn_.get()) != CONNECTION_OK) {
    throw DbError(std::string("cannot reconnect to PostgreSQL: ") + PQerrorMessage(conn_.get()));
  }
  PQsetClientEncoding(conn_.get(), "UTF8");
}

}  // namespace banterly::db
