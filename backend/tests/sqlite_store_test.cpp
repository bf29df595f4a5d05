/*
 * Tests the SQLite store and the Database wrapper under it against real files. It covers FTS query
 * building, migrations on reopen, refresh-token revocation, column checks on table reads, the
 * storage-full error, per-space attachment bytes, statement reuse and the access version. Each
 * test makes its TempDir first, so the TempDir is destroyed last and removes the folder only after
 * every store and connection has gone. Several tests open a second Database on the same file to
 * read what the store wrote, or to change rows behind its back.
 */
#include "backend/db/sqlite_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "backend/db/migrations.hpp"
#include "backend/util/storage_full.hpp"

namespace banterly::db {
namespace {

// A folder under the system temp directory, named from the process id and a per-process counter so
// two TempDirs in one run get different paths. It is created on construction and removed with all
// its contents on destruction.
class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() /
              ("bb-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

struct FtsCase {
  const char* text;
  const char* query;
};

class FtsQuery : public testing::TestWithParam<FtsCase> {};

// The cases show the rules. Each bare word is quoted and given a prefix star, and words are joined
// with AND. A quoted phrase is kept exact without a star, and an unclosed quote runs to the end.
// Operator words and brackets become plain terms. Input of only punctuation, or nothing, yields an
// empty query.
TEST_P(FtsQuery, QuotesEveryTermSoNoSyntaxGetsThrough) {
  EXPECT_EQ(fts_query(GetParam().text), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtsQuery,
    testing::Values(FtsCase{"budget", R"("budget"*)"},
                    FtsCase{"  budget   spring ", R"("budget"* AND "spring"*)"},
                    FtsCase{R"("budget for spring")", R"("budget for spring")"},
                    FtsCase{R"(a "open phrase)", R"("a"* AND "open phrase")"},
                    FtsCase{"NEAR(a b) OR c*", R"x("NEAR(a"* AND "b)"* AND "OR"* AND "c*"*)x"},
                    FtsCase{R"(say"hi)", R"("say"* AND "hi")"}, FtsCase{"-- ; ()", ""},
                    FtsCase{"", ""}, FtsCase{"crème", R"("crème"*)"}));

TEST(SqliteStore, MigratesOnceAndReopens) {
  TempDir dir;
  auto file = (dir.path() / "db").string();
  { SqliteStore first(file); }
  // The first store is closed by its block before this one opens, so the reopen must find the
  // schema already migrated and the database still empty.
  SqliteStore again(file);
  EXPECT_TRUE(again.empty());
  Database raw(file);
  auto s = raw.prepare("PRAGMA user_version");
  ASSERT_TRUE(s.step());
  // After two opens, user_version equals the version of the last listed migration.
  EXPECT_EQ(s.integer(0), migrations().back().version);
}

TEST(SqliteStore, ARefreshTokenIsSpentOnce) {
  TempDir dir;
  SqliteStore store((dir.path() / "db").string());
  store.insert_user({"u1", "a@example.com", std::nullopt, std::nullopt, std::nullopt, "email",
                     nlohmann::json::object(), std::nullopt, std::nullopt, "t", "t"});
  auto session = store.create_session("u1", "password");
  store.insert_refresh_token("h1", session, std::nullopt);
  // Revoking succeeds only the first time. The second call reports false, and the row stays
  // findable with its revoked flag set.
  EXPECT_TRUE(store.revoke_refresh_token("h1"));
  EXPECT_FALSE(store.revoke_refresh_token("h1"));
  EXPECT_TRUE(store.find_refresh_token("h1")->revoked);
  store.end_sessions("u1", session, SignOutScope::Local);
  EXPECT_FALSE(store.session_active(session, "u1"));
}

TEST(SqliteStore, ATableReadNamesUnknownColumns) {
  TempDir dir;
  SqliteStore store((dir.path() / "db").string());
  rest::TableQuery q;
  q.columns = {"id", "password"};
  auto r = store.read_messages(q, "u1");
  ASSERT_FALSE(r.ok());
  // A requested column that does not exist fails the whole read, and the error names it as
  // table.column.
  EXPECT_EQ(r.error().message, "column message.password does not exist");
}

// Regression test for #13: a database that cannot grow says so, so the request is answered 507,
// and what it held is untouched.
TEST(Database, AFullDatabaseIsStorageFull) {
  TempDir dir;
  Database db((dir.path() / "db").string());
  db.exec("CREATE TABLE t (v TEXT)");
  db.prepare("INSERT INTO t VALUES ('kept')").run();
  auto pages = db.prepare("PRAGMA page_count");
  ASSERT_TRUE(pages.step());
  // Lets the file grow by just one page beyond its current size, so the 64 KB row below cannot fit
  // and the insert fails for lack of space.
  db.exec("PRAGMA max_page_count = " + std::to_string(pages.integer(0) + 1));
  auto insert = [&db] {
    Transaction tx(db);
    db.prepare("INSERT INTO t VALUES (?1)").bind_all({std::string(64 * 1024, 'x')}).run();
    tx.commit();
  };
  // The throw leaves the transaction uncommitted. The checks below show the earlier row is intact
  // and the failed row was not kept.
  EXPECT_THROW(insert(), StorageFull);
  auto rows = db.prepare("SELECT v FROM t");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.text(0), "kept");
  EXPECT_FALSE(rows.step());
}

TEST(SqliteStore, StoredAttachmentsCountInTheirSpacesStorage) {
  TempDir dir;
  auto file = (dir.path() / "db").string();
  {
    SqliteStore store(file);
    store.insert_user({"u1", "a@example.com", std::nullopt, std::nullopt, std::nullopt, "email",
                       nlohmann::json::object(), std::nullopt, std::nullopt, "t", "t"});
    store.insert_space({"s1", "One", "forest", "CODE-1", "u1", "t"});
    store.insert_space({"s2", "Two", "forest", "CODE-2", "u1", "t"});
    store.insert_channel(
        {"c1", "s1", std::nullopt, "dm", std::nullopt, std::nullopt, "k", "u1", "t"});
    // Inserted directly so that the attachments' file reference f1 names an existing stored_file
    // row.
    Database(file)
        .prepare(
            "INSERT INTO stored_file (id, content_type, filename, size, created_at) "
            "VALUES ('f1', 'application/pdf', 'plan.pdf', 1200, 't')")
        .run();
    AttachmentRecord a{
        "a1",         std::nullopt, "c1",         "u1",         "plan.pdf", "application/pdf", 1200,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, "f1",       std::nullopt,      "t"};
    store.insert_attachment(a);
    a.id = "a2";
    a.size = 3000;
    a.thumbnail_size = 200;
    store.insert_attachment(a);
  }
  Database raw(file);
  auto s = raw.prepare("SELECT id, storage_bytes FROM space ORDER BY id");
  ASSERT_TRUE(s.step());
  // Both attachments count against s1, the space that owns channel c1. That is 1200 for a1, plus
  // 3000 and a 200-byte thumbnail for a2, 4400 in all; s2 has none.
  EXPECT_EQ(s.integer(1), 1200 + 3000 + 200);
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(1), 0);
}

TEST(Database, ReusesAStatementWithFreshBindingsAndKeepsNestedOnesApart) {
  TempDir dir;
  Database db((dir.path() / "db").string());
  db.exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);");
  const std::string sql = "SELECT n FROM t WHERE n >= ?1 ORDER BY n";
  {
    auto outer = db.prepare(sql);
    outer.bind(1, std::int64_t{2});
    ASSERT_TRUE(outer.step());
    // The same text while the first is still stepping: a statement of its own.
    auto inner = db.prepare(sql);
    inner.bind(1, std::int64_t{1});
    ASSERT_TRUE(inner.step());
    EXPECT_EQ(inner.integer(0), 1);
    EXPECT_EQ(outer.integer(0), 2);
  }
  // Taken again from the kept ones: reset, with no binding left over (NULL matches nothing).
  auto again = db.prepare(sql);
  EXPECT_FALSE(again.step());
  // With 3 bound, the kept statement returns row 3 and then nothing, so it runs with the new
  // value.
  auto bound = db.prepare(sql);
  bound.bind(1, std::int64_t{3});
  ASSERT_TRUE(bound.step());
  EXPECT_EQ(bound.integer(0), 3);
  EXPECT_FALSE(bound.step());
}

TEST(SqliteStore, AccessVersionMovesWithAccessChangesOnly) {
  TempDir dir;
  auto file = (dir.path() / "db").string();
  SqliteStore store(file);
  store.insert_user({"u1", "a@example.com", std::nullopt, std::nullopt, std::nullopt, "email",
                     nlohmann::json::object(), std::nullopt, std::nullopt, "t", "t"});
  store.insert_space({"s1", "Space", "forest", std::nullopt, "u1", "t"});
  store.insert_channel(
      {"c1", "s1", std::nullopt, "public", "general", std::nullopt, std::nullopt, "u1", "t"});
  auto session = store.create_session("u1", "password");
  // Captures the version at creation and reports whether it has risen since the previous call,
  // moving the mark forward each time.
  auto moved = [&, last = store.access_version()]() mutable {
    auto now = store.access_version();
    bool changed = now > last;
    last = now;
    return changed;
  };
  store.insert_space_member("s1", "u1", "owner");
  EXPECT_TRUE(moved());
  store.insert_channel_member("c1", "u1");
  EXPECT_TRUE(moved());
  // Messages, unread counts and sign-ins decide nothing about access.
  store.insert_message({"m1", "c1", "u1", "hello", std::nullopt, std::nullopt, std::nullopt, "t"});
  store.create_session("u1", "password");
  {
    Database raw(file);
    raw.exec("UPDATE channel_member SET unread_count = 3; UPDATE channel SET topic = 'x';");
  }
  EXPECT_FALSE(moved());
  // Ending a session counts as an access change. So do the role change and the member removal
  // below, even though they are written through a separate connection.
  store.end_sessions("u1", session, SignOutScope::Local);
  EXPECT_TRUE(moved());
  {
    Database raw(file);
    raw.exec("UPDATE space_member SET role = 'guest'");
  }
  EXPECT_TRUE(moved());
  {
    Database raw(file);
    raw.exec("DELETE FROM channel_member");
  }
  EXPECT_TRUE(moved());
}

}  // namespace
}  // namespace banterly::db
