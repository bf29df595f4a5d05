#include "backend/db/answer_cache.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "backend/auth/token_service.hpp"
#include "backend/db/sql_store.hpp"
#include "backend/rest/rest_service.hpp"
#include "backend/shared_state.hpp"
#include "chat/messages/message_store.hpp"
#include "test_database.hpp"

namespace banterly::db {
namespace {

using nlohmann::json;
using testing_support::TempDir;
using testing_support::TestDatabase;

MessageRows rows_of(const std::string& text) { return {text, {{1, text.size() - 2}}}; }

TEST(AnswerCache, KeepsTheAnswersOfOneGenerationOnly) {
  AnswerCache cache;
  EXPECT_EQ(cache.find("k", 5), nullptr);
  cache.store("k", 5, rows_of("[{}]"));
  ASSERT_NE(cache.find("k", 5), nullptr);
  EXPECT_EQ(cache.find("k", 5)->text, "[{}]");
  EXPECT_EQ(cache.find("other", 5), nullptr);
  // An answer built before a write finished late: never kept beside newer ones.
  cache.store("late", 4, rows_of("[1]"));
  EXPECT_EQ(cache.find("late", 4), nullptr);
  EXPECT_EQ(cache.find("late", 5), nullptr);
  // A newer generation drops everything kept.
  EXPECT_EQ(cache.find("k", 6), nullptr);
  EXPECT_EQ(cache.find("k", 5), nullptr);
  EXPECT_EQ(cache.bytes(), 0u);
  auto stats = cache.stats();
  EXPECT_EQ(stats.hits, 2u);
  EXPECT_EQ(stats.stored, 1u);
}

TEST(AnswerCache, StaysWithinItsBytesDroppingTheLeastRecentlyUsed) {
  AnswerCache cache(8192);
  const std::string page = "[" + std::string(2000, ' ') + "]";
  cache.store("a", 1, rows_of(page));
  cache.store("b", 1, rows_of(page));
  cache.store("c", 1, rows_of(page));
  ASSERT_NE(cache.find("a", 1), nullptr);  // now the most recently used
  cache.store("d", 1, rows_of(page));
  EXPECT_LE(cache.bytes(), 8192u);
  EXPECT_NE(cache.find("a", 1), nullptr);
  EXPECT_EQ(cache.find("b", 1), nullptr);
  EXPECT_NE(cache.find("d", 1), nullptr);
  // An answer larger than the whole cache is not kept at all.
  cache.store("huge", 1, rows_of("[" + std::string(9000, ' ') + "]"));
  EXPECT_EQ(cache.find("huge", 1), nullptr);
  EXPECT_NE(cache.find("d", 1), nullptr);
}

TEST(WriteGeneration, IsUnstableWhileAWriteIsUnderWayAndMovesWithEveryEvent) {
  WriteGeneration g;
  auto start = g.stable();
  ASSERT_TRUE(start);
  g.write_begins();
  EXPECT_FALSE(g.stable());
  EXPECT_FALSE(g.still(*start));
  g.write_begins();
  g.write_ends();
  EXPECT_FALSE(g.stable());
  g.write_ends();
  auto after = g.stable();
  ASSERT_TRUE(after);
  EXPECT_GT(*after, *start);
  g.others_committed();
  EXPECT_FALSE(g.still(*after));
  EXPECT_TRUE(g.stable());
}

// The timeline's page read kept between requests: never served once a write, another
// connection's commit or a lost right could change it. PostgreSQL keeps no answers; the same
// cases hold there.
class PageCache : public testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    BANTERLY_SKIP_WITHOUT(GetParam());
    database_.emplace(GetParam(), dir_.path());
    store_ = std::make_unique<SqlStore>(database_->target());
    for (const char* u : {"ann", "ben", "dan"}) {
      store_->insert_user(
          {u, std::string(u) + "@x.test", {}, std::string(u), {}, "email", {}, {}, {}, "t", "t"});
    }
    store_->insert_space({"s", "S", "forest", std::nullopt, "ann", "t"});
    store_->insert_space_member("s", "ann", "owner");
    store_->insert_space_member("s", "ben", "member");
    store_->insert_space_member("s", "dan", "guest");
    store_->insert_hub({"lobby", "s", "Lobby", "public", std::nullopt, "ann", "t"});
    store_->insert_channel(
        {"general", "s", std::string("lobby"), "public", "general", {}, {}, "ann", "t"});
    store_->insert_channel(
        {"leads", "s", std::string("lobby"), "private", "leads", {}, {}, "ann", "t"});
    store_->insert_channel_member("leads", "ann");
    store_->insert_channel_member("leads", "ben");
    for (const char* channel : {"general", "leads"}) {
      for (int i = 0; i < 3; ++i) {
        store_->insert_message({std::string(channel) + std::to_string(i),
                                channel,
                                "ann",
                                "hello " + std::to_string(i),
                                {},
                                {},
                                {},
                                "2026-01-01T10:00:0" + std::to_string(i) + ".000Z"});
      }
    }
    store_->insert_reaction("general0", "ben", "+1");
  }

  // The timeline's read of a channel; `fresh` adds a filter that keeps every row, so that the
  // read is built anew (no answer is kept under its key).
  MessageRows page(const std::string& user, const std::string& channel, bool fresh = false) {
    Params params = {{"select", "*,message_reaction(*),message_attachment(*)"},
                     {"channel_id", "eq." + channel},
                     {"parent_id", "is.null"},
                     {"order", "created_at.desc,id.desc"},
                     {"limit", "50"}};
    if (fresh) params.push_back({"id", "neq.never-" + std::to_string(++fresh_)});
    auto q = rest::parse_table_query(params);
    EXPECT_TRUE(q.ok());
    auto rows = store_->read_message_rows(*q, user);
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? *rows : MessageRows{};
  }

  std::uint64_t hits() const {
    return store_->answer_cache() ? store_->answer_cache()->stats().hits : 0;
  }

  // Reads until the answer comes from the cache (where there is one) and yields it. After a
  // write, a connection's first read only notices the commit and the next one keeps the answer.
  std::string read_kept(const std::string& user, const std::string& channel) {
    auto before = hits();
    auto first = page(user, channel).text;
    for (int i = 0; i < 4 && hits() == before; ++i) EXPECT_EQ(page(user, channel).text, first);
    if (store_->answer_cache()) EXPECT_GT(hits(), before) << "a read was kept";
    return first;
  }

  TempDir dir_{"page-cache"};
  std::optional<TestDatabase> database_;
  std::unique_ptr<SqlStore> store_;
  int fresh_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Stores, PageCache, testing_support::dialects(),
                         testing_support::dialect_name);

TEST_P(PageCache, AKeptPageIsNeverServedAfterAWriteThatChangesIt) {
  EXPECT_EQ(store_->answer_cache() != nullptr, GetParam() == Dialect::Sqlite);
  chat::messages::MessageStore messages(store_->pool());
  const std::string at = "2026-01-02T10:00:00.000Z";
  struct Case {
    const char* what;
    std::function<void()> write;
    bool changes_page = true;
  };
  const std::vector<Case> cases = {
      {"send",
       [&] {
         ASSERT_TRUE(messages.send({"general", "ben", "new", {}, {}, {}, {}, {}, at}));
       }},
      {"reply (the root's counters)",
       [&] {
         ASSERT_TRUE(messages.send(
             {"general", "ben", "reply", {}, std::string("general1"), {}, {}, {}, at}));
       }},
      {"edit", [&] { messages.edit("general1", "edited", {}, at); }},
      {"delete",
       [&] {
         bool banner = false;
         messages.remove("general2", at, banner);
       }},
      {"reaction", [&] { messages.toggle_reaction("general1", "ann", "heart", at); }},
      {"reaction taken back", [&] { messages.toggle_reaction("general0", "ben", "+1", at); }},
      {"file",
       [&] {
         store_->insert_stored_file({"f1", "text/plain", "a.txt", 3, at});
         AttachmentRecord a;
         a.id = "a1";
         a.message_id = "general1";
         a.channel_id = "general";
         a.uploader_id = "ann";
         a.filename = "a.txt";
         a.content_type = "text/plain";
         a.size = 3;
         a.file_id = "f1";
         a.created_at = at;
         store_->insert_attachment(a);
       }},
      // The page holds authors' ids, not names: the same text, but built again all the same.
      {"author renamed",
       [&] {
         store_->write([](Database& db) {
           db.prepare("UPDATE app_user SET full_name = 'Ann B' WHERE id = 'ann'").run();
         });
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto kept = read_kept("ben", "general");
    c.write();
    auto after = page("ben", "general").text;
    EXPECT_EQ(after, page("ben", "general", true).text);
    if (c.changes_page) EXPECT_NE(after, kept);
  }
}

TEST_P(PageCache, AKeptPageIsNeverServedAfterAnotherConnectionCommits) {
  // Another process on the same database: a connection of its own, and a store of its own.
  auto other = open_database(database_->target());
  SqlStore other_store(database_->target());
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a connection of its own",
       [&] {
         other->prepare("UPDATE message SET body = 'changed elsewhere' WHERE id = 'general1'")
             .run();
       }},
      {"a store of its own",
       [&] {
         other_store.insert_message({"elsewhere",
                                     "general",
                                     "ben",
                                     "from elsewhere",
                                     {},
                                     {},
                                     {},
                                     "2026-01-03T10:00:00.000Z"});
       }},
  };
  for (const auto& [what, write] : cases) {
    SCOPED_TRACE(what);
    auto kept = read_kept("ann", "general");
    write();
    auto after = page("ann", "general").text;
    EXPECT_NE(after, kept);
    EXPECT_EQ(after, page("ann", "general", true).text);
  }
}

TEST_P(PageCache, AReaderWhoLosesTheRightGetsNoRowsAtOnce) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"removed from the private channel",
       "DELETE FROM channel_member WHERE channel_id = 'leads' AND user_id = 'ben'"},
      {"made a guest, who does not see the hub",
       "UPDATE space_member SET role = 'guest' "
       "WHERE user_id = 'ben'"},
      {"left the space", "DELETE FROM space_member WHERE user_id = 'ben'"},
  };
  for (const auto& [what, sql] : cases) {
    SCOPED_TRACE(what);
    store_->write([](Database& db) {
      db.prepare(
            "INSERT INTO space_member (space_id, user_id, role, joined_at) "
            "VALUES ('s', 'ben', 'member', 't') ON CONFLICT (space_id, user_id) "
            "DO UPDATE SET role = 'member'")
          .run();
      db.prepare(
            "INSERT INTO channel_member (channel_id, user_id, joined_at) VALUES ('leads', 'ben', "
            "'t') "
            "ON CONFLICT DO NOTHING")
          .run();
    });
    ASSERT_EQ(json::parse(read_kept("ben", "leads")).size(), 3u);
    // Ann keeps the page kept for both.
    ASSERT_EQ(json::parse(page("ann", "leads").text).size(), 3u);
    store_->write([&](Database& db) { db.prepare(sql).run(); });
    EXPECT_EQ(page("ben", "leads").text, "[]");
    EXPECT_EQ(json::parse(page("ann", "leads").text).size(), 3u);
    EXPECT_EQ(page("ben", "leads").text, "[]");
  }
}

TEST_P(PageCache, ReadersWithDifferentRightsNeverShareAPage) {
  // Ben reads the private channel first, so its page is kept; Dan (a guest who was not added to
  // the hub) and Ben's colleague outside the channel must still get nothing.
  store_->insert_user({"eve", "eve@x.test", {}, {}, {}, "email", {}, {}, {}, "t", "t"});
  store_->insert_space_member("s", "eve", "member");
  for (const char* channel : {"leads", "general"}) {
    SCOPED_TRACE(channel);
    auto kept = read_kept("ben", channel);
    EXPECT_EQ(json::parse(kept).size(), 3u);
    EXPECT_EQ(page("dan", channel).text, "[]");
    EXPECT_EQ(page("eve", channel).text, std::string(channel) == "general" ? kept : "[]");
    EXPECT_EQ(page("ann", channel).text, kept);
  }
}

// Through the whole request, the usual way (a worker) and at once (the connection's thread).
class PageCacheRequests : public testing::Test {
 protected:
  void SetUp() override {
    config_.data_dir = dir_.path();
    store_.insert_user(
        {"ann", "ann@x.test", {}, {}, {}, "email", json::object(), "t", {}, "t", "t"});
    store_.insert_space({"s", "S", "forest", std::nullopt, "ann", "t"});
    store_.insert_space_member("s", "ann", "owner");
    store_.insert_user(
        {"ben", "ben@x.test", {}, {}, {}, "email", json::object(), "t", {}, "t", "t"});
    store_.insert_space_member("s", "ben", "member");
    store_.insert_hub({"lobby", "s", "Lobby", "public", std::nullopt, "ann", "t"});
    store_.insert_channel(
        {"general", "s", std::string("lobby"), "public", "general", {}, {}, "ann", "t"});
    store_.insert_message({"m1", "general", "ann", "hi", {}, {}, {}, "2026-01-01T10:00:00.000Z"});
    rest_.register_routes(state_->router());
    token_ = tokens_.sign_in(*store_.find_user("ann"), "password")["access_token"];
    ben_token_ = tokens_.sign_in(*store_.find_user("ben"), "password")["access_token"];
  }

  http::Request request(const std::string& origin = "") const { return request_as(token_, origin); }

  http::Request request_as(const std::string& token, const std::string& origin = "") const {
    http::Request req{http::bhttp::verb::get,
                      "/rest/v1/message?select=id,body&channel_id=eq.general&order=created_at.desc",
                      11};
    req.set("apikey", config_.publishable_key);
    req.set(http::bhttp::field::authorization, "Bearer " + token);
    if (!origin.empty()) req.set(http::bhttp::field::origin, origin);
    return req;
  }

  std::uint64_t hits() const { return store_.answer_cache()->stats().hits; }

  // Reads the usual way until the page is kept.
  void keep_page(const std::string& token = "") {
    auto before = hits();
    for (int i = 0; i < 4 && hits() == before; ++i) {
      auto res = state_->handle(request_as(token.empty() ? token_ : token), "127.0.0.1");
      ASSERT_EQ(res.result_int(), 200);
      EXPECT_EQ(res.body(), R"([{"body":"hi","id":"m1"}])");
    }
    ASSERT_GT(hits(), before);
  }

  static std::string whole(const http::Response& res) {
    std::ostringstream out;
    out << res;
    return out.str();
  }

  TempDir dir_{"page-cache-http"};
  Config config_;
  SqlStore store_{dir_.file("t.db")};
  auth::TokenService tokens_{store_, std::string(48, 's'), config_};
  std::shared_ptr<SharedState> state_ = std::make_shared<SharedState>(config_, store_, tokens_);
  rest::RestService rest_{store_};
  std::string token_, ben_token_;
};

TEST_F(PageCacheRequests, AKeptPageIsAnsweredAtOnceExactlyAsTheUsualWay) {
  // Not kept yet: the usual way answers (and keeps the token and then the page).
  EXPECT_FALSE(state_->answer_at_once(request(), "127.0.0.1"));
  keep_page();
  for (const std::string origin : {"", "http://127.0.0.1:5173"}) {
    SCOPED_TRACE(origin);
    auto at_once = state_->answer_at_once(request(origin), "127.0.0.1");
    ASSERT_TRUE(at_once);
    EXPECT_EQ(whole(*at_once), whole(state_->handle(request(origin), "127.0.0.1")));
  }
  // Anything but a plain read with a valid key and a kept token goes the usual way.
  auto wrong_key = request();
  wrong_key.set("apikey", "nope");
  EXPECT_FALSE(state_->answer_at_once(wrong_key, "127.0.0.1"));
  auto other_token = request();
  other_token.set(http::bhttp::field::authorization, "Bearer " + token_ + "x");
  EXPECT_FALSE(state_->answer_at_once(other_token, "127.0.0.1"));
  auto post = request();
  post.method(http::bhttp::verb::post);
  EXPECT_FALSE(state_->answer_at_once(post, "127.0.0.1"));
}

TEST_F(PageCacheRequests, AReaderWhoLostTheRightIsNeverAnsweredAtOnce) {
  keep_page();
  ASSERT_TRUE(state_->answer_at_once(request(), "127.0.0.1"));
  store_.write([](Database& db) {
    db.prepare("UPDATE space_member SET role = 'guest' WHERE user_id = 'ann'").run();
  });
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(state_->answer_at_once(request(), "127.0.0.1"));
  // Kept again for Ben, who may read it: still never for Ann.
  keep_page(ben_token_);
  ASSERT_TRUE(state_->answer_at_once(request_as(ben_token_), "127.0.0.1"));
  EXPECT_FALSE(state_->answer_at_once(request(), "127.0.0.1"));
  auto res = state_->handle(request(), "127.0.0.1");
  EXPECT_EQ(res.result_int(), 200);
  EXPECT_EQ(res.body(), "[]");
}

TEST_F(PageCacheRequests, ASignedOutReaderIsRefusedThoughThePageIsKept) {
  keep_page();
  ASSERT_TRUE(state_->answer_at_once(request(), "127.0.0.1"));
  auto kept_hits = hits();
  store_.end_sessions("ann", "", SignOutScope::Global);  // Ann only
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(state_->answer_at_once(request(), "127.0.0.1"));
  keep_page(ben_token_);
  kept_hits = hits();
  ASSERT_TRUE(state_->answer_at_once(request_as(ben_token_), "127.0.0.1"));
  EXPECT_FALSE(state_->answer_at_once(request(), "127.0.0.1"));
  auto refused = state_->handle(request(), "127.0.0.1");
  EXPECT_EQ(refused.result_int(), 403);  // the session has ended
  EXPECT_EQ(refused.body().find("m1"), std::string::npos);
  EXPECT_EQ(hits(), kept_hits + 1);  // Ben's
}

}  // namespace
}  // namespace banterly::db
