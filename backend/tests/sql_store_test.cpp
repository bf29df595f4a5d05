/*
 * Tests the database layer on SQLite and, when a server is configured, on PostgreSQL. It covers
 * the pure text helpers that build full-text queries and rewrite placeholders, and the SqlStore
 * behaviours that must match across both dialects: migrations, sessions, access versions, search,
 * table reads and recovery from dropped connections. Most store tests get a fresh database from
 * TestDatabase for the dialect under test. Some then open a second raw connection with
 * open_database to change rows behind the store's back. This checks that the behaviour lives in
 * the schema and triggers, not only in SqlStore's own methods.
 */
#include "backend/db/sql_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "backend/db/migrations.hpp"
#include "backend/db/postgres_database.hpp"
#include "backend/db/sqlite_database.hpp"
#include "backend/util/storage_full.hpp"
#include "test_database.hpp"

namespace banterly::db {
namespace {

using testing_support::TempDir;
using testing_support::TestDatabase;

// One input text and the exact query string expected for it; the FTS and tsquery suites both use
// it.
struct FtsCase {
  const char* text;
  const char* query;
};

class FtsQuery : public testing::TestWithParam<FtsCase> {};

// Each whitespace-separated word becomes a quoted prefix term and the terms are joined with AND. A
// double-quoted span becomes one exact phrase with no prefix star. An unclosed quote runs to the
// end of the text. Punctuation such as NEAR( or OR stays inside the quotes, so it reads as a plain
// word, and input with no letters or digits gives an empty query.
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

class TsQuery : public testing::TestWithParam<FtsCase> {};

// Each word becomes a quoted prefix term and terms are joined with &. Quoted phrases and words
// split by punctuation (an apostrophe, hyphen, dot or backslash) become <-> chains, with the
// prefix marker only on the last part of a split word. Operator characters such as |, ! and : are
// dropped, not passed to the server.
TEST_P(TsQuery, QuotesEveryWordSoNoSyntaxGetsThrough) {
  EXPECT_EQ(tsquery_text(GetParam().text), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TsQuery,
    testing::Values(FtsCase{"budget", "('budget':*)"},
                    FtsCase{"  budget   spring ", "('budget':*) & ('spring':*)"},
                    FtsCase{R"("budget for spring")", "('budget' <-> 'for' <-> 'spring')"},
                    FtsCase{R"(a "open phrase)", "('a':*) & ('open' <-> 'phrase')"},
                    FtsCase{"don't", "('don' <-> 't':*)"},
                    FtsCase{"it's' | !x & y:*", "('it' <-> 's':*) & ('x':*) & ('y':*)"},
                    FtsCase{"budget-2026.pdf", "('budget' <-> '2026' <-> 'pdf':*)"},
                    FtsCase{R"(a\b)", "('a' <-> 'b':*)"}, FtsCase{"-- ; ()", ""}, FtsCase{"", ""},
                    FtsCase{"crème", "('crème':*)"}));

// The SQLite-style statement, its expected PostgreSQL text, and the parameter count, which is the
// highest ?N used, not how many distinct ones appear.
struct PlaceholderCase {
  const char* sql;
  const char* postgres;
  int parameters;
};

class PostgresPlaceholders : public testing::TestWithParam<PlaceholderCase> {};

// Only ?N followed by digits is rewritten. The same number maps to the same $N every time it
// appears, and anything inside single quotes, double quotes or a -- comment is left as written.
TEST_P(PostgresPlaceholders, BecomeNumberedDollarsOutsideQuotesAndComments) {
  auto out = postgres_sql(GetParam().sql);
  EXPECT_EQ(out.text, GetParam().postgres);
  EXPECT_EQ(out.parameters, GetParam().parameters);
}

// The last case shows that a parameter whose every use is an IS NULL test gets a ::text cast,
// because the server could not infer a type from that test alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostgresPlaceholders,
    testing::Values(
        PlaceholderCase{"SELECT 1", "SELECT 1", 0},
        PlaceholderCase{"SELECT ?1, ?12 WHERE a = ?1", "SELECT $1, $12 WHERE a = $1", 12},
        PlaceholderCase{"SELECT '?1', \"?2\" FROM t WHERE x = ?3",
                        "SELECT '?1', \"?2\" FROM t WHERE x = $3", 3},
        PlaceholderCase{"SELECT 'it''s ?1' || ?2", "SELECT 'it''s ?1' || $2", 2},
        PlaceholderCase{"SELECT ?2 -- not ?3\n, ?1", "SELECT $2 -- not ?3\n, $1", 2},
        PlaceholderCase{"SELECT a ? b", "SELECT a ? b", 0},
        PlaceholderCase{"SELECT 1 WHERE ?2 IS NULL OR ?2 IS NOT NULL OR x = ?1",
                        "SELECT 1 WHERE $2::text IS NULL OR $2::text IS NOT NULL OR x = $1", 2}));

// For "SELECT ?2, ?4" the list has four slots, one per number up to the highest. The used ?2 and
// ?4 get 0, which libpq takes as "let the server infer". The unused ?1 and ?3 get a fixed nonzero
// type so the statement still prepares.
TEST(PostgresPlaceholderTypes, AreInferredExceptForParametersTheSqlNeverUses) {
  EXPECT_EQ(postgres_sql("SELECT ?2, ?4").types, (std::vector<unsigned>{25, 0, 25, 0}));
}

// The store tests run on SQLite and, when a server is given, on PostgreSQL.
class StoreTest : public testing::TestWithParam<Dialect> {
 protected:
  // The skip check comes before emplace, so a dialect the macro skips never creates a database.
  void SetUp() override {
    BANTERLY_SKIP_WITHOUT(GetParam());
    database_.emplace(GetParam(), dir_.path());
  }
  const std::string& target() const { return database_->target(); }

  // Declared before database_, so it is destroyed after the database that lives inside it.
  TempDir dir_;
  std::optional<TestDatabase> database_;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing_support::dialects(),
                         testing_support::dialect_name);

// Builds an account with only the id and email varying. Every other field gets the same fixed
// value, so tests can insert several users cheaply.
UserRecord user(const std::string& id, const std::string& email) {
  return {id,
          email,
          std::nullopt,
          std::nullopt,
          std::nullopt,
          "email",
          nlohmann::json::object(),
          std::nullopt,
          std::nullopt,
          "t",
          "t"};
}

/// u1 owns space s1, whose public channel c1 is #general.
void seed_general(SqlStore& store) {
  store.insert_user(user("u1", "a@example.com"));
  store.insert_space({"s1", "Space", "forest", std::nullopt, "u1", "t"});
  store.insert_space_member("s1", "u1", "owner");
  store.insert_channel(
      {"c1", "s1", std::nullopt, "public", "general", std::nullopt, std::nullopt, "u1", "t"});
}

TEST_P(StoreTest, MigratesOnceAndReopens) {
  { SqlStore first(target()); }
  // The first store was destroyed at the end of its own block. This open therefore finds the
  // schema already migrated and must not apply any step again or add rows.
  SqlStore again(target());
  EXPECT_TRUE(again.empty());
  auto raw = open_database(target());
  auto s = raw->prepare(GetParam() == Dialect::Sqlite ? "PRAGMA user_version"
                                                      : "SELECT max(version) FROM schema_version");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(0), migrations(GetParam()).back().version);
}

TEST_P(StoreTest, ARefreshTokenIsSpentOnce) {
  SqlStore store(target());
  store.insert_user(user("u1", "a@example.com"));
  auto session = store.create_session("u1", "password");
  store.insert_refresh_token("h1", session, std::nullopt);
  // Revoking reports whether this call spent the token. A second call on the same hash returns
  // false, yet the row stays and is marked revoked.
  EXPECT_TRUE(store.revoke_refresh_token("h1"));
  EXPECT_FALSE(store.revoke_refresh_token("h1"));
  EXPECT_TRUE(store.find_refresh_token("h1")->revoked);
  store.end_sessions("u1", session, SignOutScope::Local);
  EXPECT_FALSE(store.session_active(session, "u1"));
}

TEST_P(StoreTest, FindsAnAccountByItsAddressInAnyCase) {
  SqlStore store(target());
  store.insert_user(user("u1", "Ann@Example.com"));
  // The address was stored with mixed case and is found with different mixed case, so the lookup
  // ignores case. A shorter address still does not match.
  ASSERT_TRUE(store.find_user_by_email("ann@example.COM"));
  EXPECT_EQ(store.find_user_by_email("ann@example.COM")->id, "u1");
  EXPECT_FALSE(store.find_user_by_email("ann@example.co"));
}

TEST_P(StoreTest, ATableReadNamesUnknownColumns) {
  SqlStore store(target());
  rest::TableQuery q;
  q.columns = {"id", "password"};
  auto r = store.read_messages(q, "u1");
  ASSERT_FALSE(r.ok());
  // The error names the table and column, so a caller can tell which requested column is unknown.
  EXPECT_EQ(r.error().message, "column message.password does not exist");
}

// Regression test for #13: a database that cannot grow says so, so the request is answered 507,
// and what it held is untouched.
TEST(Database, AFullDatabaseIsStorageFull) {
  TempDir dir;
  SqliteDatabase db((dir.path() / "db").string());
  db.exec("CREATE TABLE t (v TEXT)");
  db.prepare("INSERT INTO t VALUES ('kept')").run();
  auto pages = db.prepare("PRAGMA page_count");
  ASSERT_TRUE(pages.step());
  // Caps the file at one page more than it now uses, so a single 64 KiB value cannot fit and the
  // insert fails for lack of room.
  db.exec("PRAGMA max_page_count = " + std::to_string(pages.integer(0) + 1));
  auto insert = [&db] {
    Transaction tx(db);
    db.prepare("INSERT INTO t VALUES (?1)").bind_all({std::string(64 * 1024, 'x')}).run();
    tx.commit();
  };
  // The failure must surface as StorageFull, not a generic database error. The uncommitted
  // transaction is left to roll back, so the earlier row must still be the only one.
  EXPECT_THROW(insert(), StorageFull);
  auto rows = db.prepare("SELECT v FROM t");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.text(0), "kept");
  EXPECT_FALSE(rows.step());
}

TEST_P(StoreTest, StoredAttachmentsCountInTheirSpacesStorage) {
  const auto& file = target();
  {
    SqlStore store(file);
    store.insert_user(user("u1", "a@example.com"));
    store.insert_space({"s1", "One", "forest", "CODE-1", "u1", "t"});
    store.insert_space({"s2", "Two", "forest", "CODE-2", "u1", "t"});
    // A channel of type dm inside s1; its attachments still count toward s1's storage.
    store.insert_channel(
        {"c1", "s1", std::nullopt, "dm", std::nullopt, std::nullopt, "k", "u1", "t"});
    open_database(file)
        ->prepare(
            "INSERT INTO stored_file (id, content_type, filename, size, created_at) "
            "VALUES ('f1', 'application/pdf', 'plan.pdf', 1200, 't')")
        .run();
    // Both attachments point at the same stored file f1, yet each adds its own size to the space.
    AttachmentRecord a{
        "a1",         std::nullopt, "c1",         "u1",         "plan.pdf", "application/pdf", 1200,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, "f1",       std::nullopt,      "t"};
    store.insert_attachment(a);
    a.id = "a2";
    a.size = 3000;
    a.thumbnail_size = 200;
    store.insert_attachment(a);
  }
  auto raw = open_database(file);
  auto s = raw->prepare("SELECT id, storage_bytes FROM space ORDER BY id");
  ASSERT_TRUE(s.step());
  // s1 counts each attachment's size plus any thumbnail size: 1200 + 3000 + 200 = 4400. s2 had no
  // attachments, so it stays at 0.
  EXPECT_EQ(s.integer(1), 1200 + 3000 + 200);
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(1), 0);
}

TEST_P(StoreTest, ReusesAStatementWithFreshBindingsAndKeepsNestedOnesApart) {
  auto owner = open_database(target());
  auto& db = *owner;
  db.exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);");
  const std::string sql = "SELECT n FROM t WHERE n >= ?1 ORDER BY n";
  {
    // outer is bound to 2 and stepped to its first row before inner is prepared. Each must keep
    // its own binding and cursor, which the two integer reads below check.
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
  // Nothing is bound, so ?1 is NULL and n >= NULL is never true. Any row here would mean the 2 or
  // 1 from the earlier statements was still bound.
  EXPECT_FALSE(again.step());
  auto bound = db.prepare(sql);
  bound.bind(1, std::int64_t{3});
  ASSERT_TRUE(bound.step());
  EXPECT_EQ(bound.integer(0), 3);
  EXPECT_FALSE(bound.step());
}

TEST_P(StoreTest, AccessVersionMovesWithAccessChangesOnly) {
  const auto& file = target();
  SqlStore store(file);
  store.insert_user(user("u1", "a@example.com"));
  store.insert_space({"s1", "Space", "forest", std::nullopt, "u1", "t"});
  store.insert_channel(
      {"c1", "s1", std::nullopt, "public", "general", std::nullopt, std::nullopt, "u1", "t"});
  auto session = store.create_session("u1", "password");
  // The init-capture keeps the version seen at the last call. moved() reports whether the version
  // rose since then and records the new value, so each check covers only the steps since the
  // previous one.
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
    auto raw = open_database(file);
    // This goes through a separate raw connection, so it only moves the version if the database
    // itself tracks access changes.
    raw->exec("UPDATE channel_member SET unread_count = 3; UPDATE channel SET topic = 'x';");
  }
  EXPECT_FALSE(moved());
  store.end_sessions("u1", session, SignOutScope::Local);
  // Ending a session counts as an access change, although creating one earlier did not.
  EXPECT_TRUE(moved());
  {
    auto raw = open_database(file);
    raw->exec("UPDATE space_member SET role = 'guest'");
  }
  EXPECT_TRUE(moved());
  {
    auto raw = open_database(file);
    raw->exec("DELETE FROM channel_member");
  }
  EXPECT_TRUE(moved());
}

TEST_P(StoreTest, ReadsBooleansAsIntegersAndCountsChangedRows) {
  auto owner = open_database(target());
  auto& db = *owner;
  db.exec("CREATE TABLE t (n INTEGER, s TEXT)");
  db.prepare("INSERT INTO t (n, s) VALUES (1, 'a'), (2, NULL) ON CONFLICT DO NOTHING").run();
  // Both rows of the multi-row insert are counted, even with an ON CONFLICT clause present.
  EXPECT_EQ(db.changes(), 2);
  auto s = db.prepare(
      "SELECT n > 1, s IS NULL, EXISTS (SELECT 1 FROM t WHERE n = ?1), count(*) OVER () "
      "FROM t ORDER BY n");
  s.bind_all({std::int64_t{2}});
  ASSERT_TRUE(s.step());
  // Both dialects must return comparisons and EXISTS as the integers 0 and 1. The window count(*)
  // gives the total row count, 2, on every row.
  EXPECT_EQ(s.integer(0), 0);
  EXPECT_EQ(s.integer(1), 0);
  EXPECT_EQ(s.integer(2), 1);
  EXPECT_EQ(s.integer(3), 2);
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(0), 1);
  EXPECT_EQ(s.integer(1), 1);
  // A read between does not change what the last write changed.
  db.prepare("UPDATE t SET s = 'b' WHERE n = ?1").bind_all({std::int64_t{9}}).run();
  db.prepare("SELECT * FROM t").run();
  EXPECT_EQ(db.changes(), 0);
  // A parameter only tested for NULL is typed by the cast; text survives whole.
  auto t = db.prepare("SELECT CASE WHEN CAST(?1 AS TEXT) IS NULL THEN 1 ELSE 0 END, ?2 || ''");
  // The text holds quotes and a literal ?1. It must come back byte for byte, so the placeholder
  // rewrite must not touch bound values.
  t.bind_all({nullptr, std::string("it's \"quoted\" ?1 \xc3\xa9")});
  ASSERT_TRUE(t.step());
  EXPECT_EQ(t.integer(0), 1);
  EXPECT_EQ(t.text(1), "it's \"quoted\" ?1 \xc3\xa9");
}

TEST_P(StoreTest, AWriteThatFailsHalfWayLeavesNothing) {
  auto owner = open_database(target());
  auto& db = *owner;
  db.exec("CREATE TABLE t (n INTEGER PRIMARY KEY)");
  auto twice = [&db] {
    Transaction tx(db);
    db.prepare("INSERT INTO t (n) VALUES (1)").run();
    // Repeats the primary key, so this insert throws before commit. The first insert must then be
    // undone with it, which leaves a count of 0.
    db.prepare("INSERT INTO t (n) VALUES (1)").run();
    tx.commit();
  };
  EXPECT_THROW(twice(), DbError);
  auto count = db.prepare("SELECT count(*) FROM t");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.integer(0), 0);
}

// Search: words, prefixes, phrases, accents and file names, with each match highlighted, in the
// same way on both stores.
TEST_P(StoreTest, SearchFindsHighlightsAndFiltersAlike) {
  SqlStore store(target());
  seed_general(store);
  store.insert_message({"m1", "c1", "u1", "The budget for spring is ready", std::nullopt,
                        std::nullopt, std::nullopt, "2026-01-01T10:00:00.000Z"});
  store.insert_message({"m2", "c1", "u1",
                        "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                        "e at the party",
                        std::nullopt, std::nullopt, std::nullopt, "2026-01-01T11:00:00.000Z"});
  store.insert_message({"m3", "c1", "u1", "Draft attached", std::nullopt, std::nullopt,
                        std::nullopt, "2026-01-01T12:00:00.000Z"});
  store.insert_stored_file({"f1", "application/pdf", "budget-2026.pdf", 10, "t"});
  store.insert_attachment({"a1", "m3", "c1", "u1", "budget-2026.pdf", "application/pdf", 10,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, "f1",
                           std::nullopt, "2026-01-01T12:00:00.000Z"});
  // Collects result ids in the order search_messages returns them, newest first in the cases
  // below.
  auto ids = [&](const std::string& query) {
    SearchArgs args;
    args.space_id = "s1";
    args.query = query;
    std::vector<std::string> out;
    for (const auto& row : store.search_messages(args, "u1")) out.push_back(row["id"]);
    return out;
  };
  using V = std::vector<std::string>;
  // m3 matches only through its attached file's name, and it comes first because it is newer than
  // m1.
  EXPECT_EQ(ids("budget"), (V{"m3", "m1"}));
  EXPECT_EQ(ids("budg spr"), (V{"m1"}));
  EXPECT_EQ(ids("\"budget for spring\""), (V{"m1"}));
  // Both words occur in m1 but not next to each other, so the phrase finds nothing.
  EXPECT_EQ(ids("\"budget spring\""), (V{}));
  // The unaccented query finds the accented body, so accents are folded on both the index and
  // query sides.
  EXPECT_EQ(ids("creme brulee"), (V{"m2"}));
  EXPECT_EQ(ids("2026"), (V{"m3"}));
  EXPECT_EQ(ids("zebra"), (V{}));
  // A query with no words yields no terms and returns no rows rather than an error.
  EXPECT_EQ(ids("-- ;"), (V{}));

  SearchArgs args;
  args.space_id = "s1";
  args.query = "budget";
  auto rows = store.search_messages(args, "u1");
  ASSERT_EQ(rows.size(), 2u);
  // Only the matched word is wrapped, in the two marker sequences the test spells out; the rest of
  // the body is unchanged.
  EXPECT_EQ(rows[1]["highlighted"],
            "The \xee\x80\x80"
            "budget\xee\x80\x81 for spring is ready");
  // m3's body has no match, so it is returned unmarked, and the file name that matched is listed
  // in matched_files instead.
  EXPECT_EQ(rows[0]["highlighted"], "Draft attached");
  EXPECT_EQ(rows[0]["matched_files"], nlohmann::json::array({"budget-2026.pdf"}));
  args.sender_id = "u2";
  EXPECT_TRUE(store.search_messages(args, "u1").empty());
  args.sender_id.reset();
  args.before = "2026-01-01T12:00:00.000Z";
  // The before bound excludes m3, whose time equals it exactly, leaving only m1.
  EXPECT_EQ(store.search_messages(args, "u1").size(), 1u);
  // Someone outside the space finds nothing.
  store.insert_user(user("u2", "b@example.com"));
  args.before.reset();
  // u2 now exists but is not a member of s1, so the search finds nothing even with the same
  // filters.
  EXPECT_TRUE(store.search_messages(args, "u2").empty());
}

// A database stored before new messages waited for the search index: what it indexed stays
// found, and after the upgrade new, edited and deleted messages are found as they now read.
TEST_P(StoreTest, SearchKeepsWorkingOnADatabaseStoredBeforeItsQueue) {
  if (GetParam() != Dialect::Sqlite) GTEST_SKIP() << "PostgreSQL indexes each message at once";
  auto ids = [&](SqlStore& store, const std::string& query) {
    SearchArgs args;
    args.space_id = "s1";
    args.query = query;
    std::vector<std::string> out;
    for (const auto& row : store.search_messages(args, "u1")) out.push_back(row["id"]);
    return out;
  };
  using V = std::vector<std::string>;
  auto message = [](const std::string& id, const std::string& body, const std::string& at) {
    return MessageRecord{id, "c1", "u1", body, std::nullopt, std::nullopt, std::nullopt, at};
  };
  {
    SqlStore store(target());
    seed_general(store);
    store.insert_message(message("m1", "The budget for spring", "2026-01-01T10:00:00.000Z"));
    EXPECT_EQ(ids(store, "budget"), (V{"m1"}));
  }
  {
    // Back to the schema of step 6: every message indexed by its own insert.
    auto raw = open_database(target());
    // Replaces the queue-based triggers with ones that write to message_fts directly, drops the
    // queue table and sets user_version to 6. Opening a SqlStore afterwards must then run the
    // later migrations again over this older layout.
    raw->exec(R"sql(
      DROP TRIGGER message_fts_insert;
      DROP TRIGGER message_fts_delete;
      DROP TRIGGER message_fts_update;
      DROP TABLE message_fts_queue;
      CREATE TRIGGER message_fts_insert AFTER INSERT ON message BEGIN
        INSERT INTO message_fts(rowid, body) VALUES (new.rowid, new.body);
      END;
      CREATE TRIGGER message_fts_delete AFTER DELETE ON message BEGIN
        INSERT INTO message_fts(message_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
      END;
      CREATE TRIGGER message_fts_update AFTER UPDATE OF body ON message BEGIN
        INSERT INTO message_fts(message_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
        INSERT INTO message_fts(rowid, body) VALUES (new.rowid, new.body);
      END;
      PRAGMA user_version = 6;)sql");
    // This insert goes through the restored direct trigger, so m2 is in the index before any
    // migration runs.
    raw->prepare(
           "INSERT INTO message (id, channel_id, user_id, body, created_at) "
           "VALUES ('m2', 'c1', 'u1', 'Budget review on Monday', '2026-01-01T11:00:00.000Z')")
        .run();
  }
  SqlStore store(target());
  // After reopening, m1 and the directly indexed m2 are both found. The upgrade must keep entries
  // it did not put there itself.
  EXPECT_EQ(ids(store, "budget"), (V{"m2", "m1"}));
  store.insert_message(message("m3", "Spring party budget", "2026-01-01T12:00:00.000Z"));
  store.insert_message(message("m4", "Lunch at noon", "2026-01-01T13:00:00.000Z"));
  {
    auto raw = open_database(target());
    // An indexed message and one still waiting are edited; another waiting one is deleted.
    raw->exec(
        "UPDATE message SET body = 'Review moved to Tuesday' WHERE id = 'm2'; "
        "UPDATE message SET body = 'Spring party menu' WHERE id = 'm3'; "
        "DELETE FROM message WHERE id = 'm4'");
  }
  EXPECT_EQ(ids(store, "budget"), (V{"m1"}));
  EXPECT_EQ(ids(store, "tuesday"), (V{"m2"}));
  EXPECT_EQ(ids(store, "spring"), (V{"m3", "m1"}));
  EXPECT_EQ(ids(store, "lunch"), (V{}));
  // The index agrees with the messages, and nothing waits after a search.
  auto raw = open_database(target());
  // FTS5's integrity-check command fails if the index and the message table disagree, so no throw
  // means they match.
  EXPECT_NO_THROW(raw->exec("INSERT INTO message_fts(message_fts) VALUES ('integrity-check')"));
  auto waiting = raw->prepare("SELECT count(*) FROM message_fts_queue");
  ASSERT_TRUE(waiting.step());
  EXPECT_EQ(waiting.integer(0), 0);
}

TEST_P(StoreTest, ATableReadFiltersOrdersAndEmbeds) {
  SqlStore store(target());
  seed_general(store);
  for (int i = 1; i <= 3; ++i) {
    store.insert_message({"m" + std::to_string(i), "c1", "u1", "hello " + std::to_string(i),
                          std::nullopt, std::nullopt, std::nullopt,
                          "2026-01-01T10:00:0" + std::to_string(i) + ".000Z"});
  }
  store.insert_message({"r1", "c1", "u1", "reply", std::nullopt, std::string("m1"), std::nullopt,
                        "2026-01-01T10:00:09.000Z"});
  // The same user's +1 is inserted twice. The embed below lists +1 only once, so the duplicate is
  // not stored as a second reaction.
  store.insert_reaction("m2", "u1", "+1");
  store.insert_reaction("m2", "u1", "+1");
  store.insert_reaction("m2", "u1", "heart");
  // channel and parent_id filters drop the reply r1. The or keeps m1 and m2 (m3 has no replies),
  // and descending created_at puts m2 before m1.
  auto query = rest::parse_table_query(
      {{"select", "id,reply_count,recent_reply_user_ids,message_reaction(emoji)"},
       {"channel_id", "eq.c1"},
       {"parent_id", "is.null"},
       {"or", "(id.in.(m1,m2),reply_count.gt.5)"},
       {"order", "created_at.desc"},
       {"limit", "5"}});
  ASSERT_TRUE(query.ok()) << query.error().message;
  auto rows = store.read_messages(*query, "u1");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0]["id"], "m2");
  EXPECT_EQ((*rows)[0]["message_reaction"],
            nlohmann::json::parse(R"([{"emoji":"+1"},{"emoji":"heart"}])"));
  // m1 has the one reply r1, and recent_reply_user_ids holds that reply's author.
  EXPECT_EQ((*rows)[1]["reply_count"], 1);
  EXPECT_EQ((*rows)[1]["recent_reply_user_ids"], nlohmann::json::array({"u1"}));
  // An empty in-list matches nothing rather than failing or matching everything.
  auto none = rest::parse_table_query({{"id", "in.()"}});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(store.read_messages(*none, "u1")->empty());
  // Values neither store can compare are the caller's mistake, answered alike.
  for (const std::string& bad :
       {std::string("is.true"), std::string("eq.\xff"), std::string("like.a\0*", 8)}) {
    auto q = rest::parse_table_query({{"body", bad}});
    ASSERT_TRUE(q.ok());
    EXPECT_FALSE(store.read_messages(*q, "u1").ok()) << bad;
  }
}

// The answer is written as text, not dumped from a tree: it must stay the text `dump()` gives.
TEST_P(StoreTest, ATableReadWritesTheRowsAsDumpWould) {
  SqlStore store(target());
  seed_general(store);
  store.insert_message({"m1", "c1", "u1", "say \"hi\" \\ \xc3\xa9 \xf0\x9f\x98\x80\n\x01</b>",
                        std::nullopt, std::nullopt, std::nullopt, "2026-01-01T10:00:01.000Z"});
  store.insert_message({"m2", "c1", "u1", "two", std::string("banner"), std::nullopt, std::nullopt,
                        "2026-01-01T10:00:02.000Z"});
  store.insert_reaction("m1", "u1", "\xf0\x9f\x98\x80");
  store.insert_stored_file({"f1", "image/png", "a.png", 12, "t"});
  AttachmentRecord a;
  a.id = "a1";
  a.message_id = "m1";
  a.channel_id = "c1";
  a.uploader_id = "u1";
  a.filename = "a \"b\".png";
  a.content_type = "image/png";
  a.size = 12;
  a.file_id = "f1";
  a.created_at = "2026-01-01T10:00:01.000Z";
  store.insert_attachment(a);
  // Selects id twice and embeds message_reaction twice. The output still has one id key per row,
  // with keys in sorted order as dump() would give.
  auto query = rest::parse_table_query(
      {{"select",
        "id,body,emphasis,id,message_reaction(user_id,emoji),message_attachment(size,filename,"
        "width),message_reaction(emoji)"},
       {"channel_id", "eq.c1"},
       {"order", "created_at.asc"}});
  ASSERT_TRUE(query.ok()) << query.error().message;
  auto rows = store.read_message_rows(*query, "u1");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  const std::string first =
      R"({"body":"say \"hi\" \\ )"
      "\xc3\xa9 \xf0\x9f\x98\x80"
      R"(\n\u0001</b>","emphasis":null,"id":"m1",)"
      R"("message_attachment":[{"filename":"a \"b\".png","size":12,"width":null}],)"
      R"("message_reaction":[{"emoji":")"
      "\xf0\x9f\x98\x80"
      R"(","user_id":"u1"},{"emoji":")"
      "\xf0\x9f\x98\x80"
      R"("}]})";
  const std::string second =
      R"({"body":"two","emphasis":"banner","id":"m2","message_attachment":[],"message_reaction":[]})";
  EXPECT_EQ(rows->text, "[" + first + "," + second + "]");
  EXPECT_EQ(rows->text, nlohmann::json::parse(rows->text).dump());
  ASSERT_EQ(rows->rows.size(), 2u);
  // Each rows entry is an offset and length into text. Slicing text with them must give back
  // exactly one row's JSON, so callers can reuse single rows without parsing.
  EXPECT_EQ(rows->text.substr(rows->rows[0].first, rows->rows[0].second), first);
  EXPECT_EQ(rows->text.substr(rows->rows[1].first, rows->rows[1].second), second);

  auto none = rest::parse_table_query({{"id", "in.()"}, {"select", "id,message_reaction(*)"}});
  ASSERT_TRUE(none.ok());
  auto empty = store.read_message_rows(*none, "u1");
  ASSERT_TRUE(empty.ok());
  // With no matches the text is still a valid empty array, and there are no row spans.
  EXPECT_EQ(empty->text, "[]");
  EXPECT_TRUE(empty->rows.empty());
}

// A restart or fail-over of the database server ends every connection; the store connects again
// rather than failing every request on its old connections.
TEST_P(StoreTest, CarriesOnAfterTheServerDropsItsConnections) {
  if (GetParam() != Dialect::Postgres) GTEST_SKIP() << "SQLite has no server";
  SqlStore store(target());
  store.insert_user(user("u1", "a@example.com"));
  // Ends every other backend on this database, including the store's own connections, then polls
  // until none are left. The next store call must therefore see its connection already closed.
  auto drop_connections = [&] {
    auto admin = open_database(target());
    admin->exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    for (;;) {
      auto left = admin->prepare(
          "SELECT count(*) FROM pg_stat_activity "
          "WHERE datname = current_database() AND pid <> pg_backend_pid()");
      if (left.step() && left.integer(0) == 0) return;
    }
  };
  drop_connections();
  // Each store call comes right after a drop and must succeed. This covers a read, a write,
  // session creation and a global sign-out, each on a connection made again after the old one was
  // closed.
  EXPECT_TRUE(store.find_user("u1"));
  drop_connections();
  store.insert_user(user("u2", "b@example.com"));
  auto session = store.create_session("u2", "password");
  drop_connections();
  store.end_sessions("u2", session, SignOutScope::Global);
  EXPECT_FALSE(store.session_active(session, "u2"));
}

}  // namespace
}  // namespace banterly::db
