#pragma once

// A database of its own for each test that runs SQL, on either store: a SQLite file in a
// temporary folder, or a fresh database on the PostgreSQL server named by
// BANTERLY_TEST_POSTGRES (scripts/with-postgres starts one), dropped at the end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "backend/db/database.hpp"

namespace banterly::testing_support {

/// The server tests may create databases on, if one was given.
inline std::optional<std::string> postgres_server() {
  const char* url = std::getenv("BANTERLY_TEST_POSTGRES");
  if (!url || !*url) return std::nullopt;
  return std::string(url);
}

/// `url` with its database name replaced.
inline std::string with_database(const std::string& url, const std::string& name) {
  auto authority = url.find("://");
  auto slash = url.find('/', authority == std::string::npos ? 0 : authority + 3);
  if (slash == std::string::npos) return url + "/" + name;
  auto end = url.find('?', slash);
  return url.substr(0, slash + 1) + name + (end == std::string::npos ? "" : url.substr(end));
}

/// A temporary folder, removed at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "bb-test")
      : path_(std::filesystem::temp_directory_path() /
              (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline std::atomic<int> counter_ = 0;
  std::filesystem::path path_;
};

/// One test's database in the given dialect; `target()` is what the store opens.
class TestDatabase {
 public:
  /// A SQLite file inside `dir`, or a new PostgreSQL database (the server must be given: check
  /// `available` first).
  TestDatabase(db::Dialect dialect, const std::filesystem::path& dir) : dialect_(dialect) {
    if (dialect == db::Dialect::Sqlite) {
      target_ = (dir / "banterly.db").string();
      return;
    }
    server_ = *postgres_server();
    name_ = "banterly_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++);
    auto admin = db::open_database(server_);
    admin->exec("DROP DATABASE IF EXISTS " + name_);
    admin->exec("CREATE DATABASE " + name_);
    target_ = with_database(server_, name_);
  }
  ~TestDatabase() {
    if (name_.empty()) return;
    try {
      db::open_database(server_)->exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
      // The cluster is temporary; what is left goes with it.
    }
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  /// Whether tests of this dialect can run here.
  static bool available(db::Dialect dialect) {
    return dialect == db::Dialect::Sqlite || postgres_server().has_value();
  }

  const std::string& target() const { return target_; }
  db::Dialect dialect() const { return dialect_; }

 private:
  static inline std::atomic<int> counter_ = 0;
  db::Dialect dialect_;
  std::string server_, name_, target_;
};

/// The dialects a parameterised store test runs in.
inline auto dialects() { return ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres); }

/// The test name suffix of a dialect.
inline std::string dialect_name(const ::testing::TestParamInfo<db::Dialect>& info) {
  return info.param == db::Dialect::Sqlite ? "Sqlite" : "Postgres";
}

/// Skips a PostgreSQL case when no server was given.
#define BANTERLY_SKIP_WITHOUT(dialect)                                                     \
  do {                                                                                     \
    if (!::banterly::testing_support::TestDatabase::available(dialect)) {                  \
      GTEST_SKIP()                                                                         \
          << "no PostgreSQL server given (BANTERLY_TEST_POSTGRES; scripts/with-postgres)"; \
    }                                                                                      \
  } while (false)

}  // namespace banterly::testing_support
