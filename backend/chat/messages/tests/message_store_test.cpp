// The store's bookkeeping that no HTTP test can reach cheaply: the space's 500 MB file store,
// the daily digest of unread notifications, and sends from many threads committed together.

#include "chat/messages/message_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "backend/db/sql_store.hpp"
#include "backend/util/crypto.hpp"
#include "backend/util/time.hpp"
#include "test_database.hpp"

namespace banterly::chat::messages {
namespace {

const std::string kAnn = "00000000-0000-4000-8000-000000000001";
const std::string kBen = "00000000-0000-4000-8000-000000000002";
const std::string kSpace = "00000000-0000-4000-8000-000000005001";
const std::string kChannel = "00000000-0000-4000-8000-000000007001";
const std::int64_t kStart = *parse_iso("2030-01-01T09:00:00Z");

// On SQLite and, when a server is given, on PostgreSQL.
class MessageStoreTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    BANTERLY_SKIP_WITHOUT(GetParam());
    database.emplace(GetParam(), dir.path());
    path = database->target();
    db = std::make_unique<db::SqlStore>(path);
    const std::vector<std::pair<std::string, std::string>> users = {{kAnn, "ann@example.com"},
                                                                    {kBen, "ben@example.com"}};
    for (const auto& [id, email] : users) {
      db::UserRecord u;
      u.id = id;
      u.email = email;
      u.full_name = id == kAnn ? "Ann Lee" : "Ben Ortiz";
      u.created_at = u.updated_at = format_iso(kStart);
      db->insert_user(u);
    }
    db->insert_space({kSpace, "Studio", "forest", std::nullopt, kAnn, format_iso(kStart)});
    db->insert_space_member(kSpace, kAnn, "owner");
    db->insert_space_member(kSpace, kBen, "member");
    db->insert_channel({kChannel, kSpace, std::nullopt, "public", "general", std::nullopt,
                        std::nullopt, kAnn, format_iso(kStart)});
    store = std::make_unique<MessageStore>(db->pool());
  }
  void TearDown() override {
    store.reset();
    db.reset();
  }

  std::int64_t storage_bytes() {
    auto raw_owner = db::open_database(path);
    auto& raw = *raw_owner;
    auto s = raw.prepare("SELECT storage_bytes FROM space WHERE id = ?1");
    s.bind_all({kSpace});
    s.step();
    return s.integer(0);
  }

  UploadRecord upload(std::int64_t size) {
    db::StoredFile f{random_uuid(), "application/pdf", "a.pdf", size, format_iso(kStart)};
    db->insert_stored_file(f);
    return UploadRecord{random_uuid(), kChannel,     kAnn,         "application/pdf",
                        "a.pdf",       f.id,         kSpace,       std::nullopt,
                        std::nullopt,  std::nullopt, std::nullopt, size};
  }

  testing_support::TempDir dir{"message-store-test"};
  std::optional<testing_support::TestDatabase> database;
  std::string path;
  std::unique_ptr<db::SqlStore> db;
  std::unique_ptr<MessageStore> store;
};

TEST_P(MessageStoreTest, CountsUploadsAgainstTheSpaceAndGivesBytesBackOnDelete) {
  auto a = upload(1000);
  db::StoredFile thumb{random_uuid(), "image/jpeg", "thumbnail.jpg", 200, format_iso(kStart)};
  db->insert_stored_file(thumb);
  a.thumbnail_file_id = thumb.id;
  ASSERT_TRUE(store->insert_upload(a, 200, std::nullopt, format_iso(kStart)));
  EXPECT_EQ(storage_bytes(), 1200);

  {
    auto raw_owner = db::open_database(path);
    auto& raw = *raw_owner;
    raw.prepare("UPDATE space SET storage_bytes = 524288000 - 10 WHERE id = ?1")
        .bind_all({kSpace})
        .run();
  }
  auto full = store->insert_upload(upload(11), 0, std::nullopt, format_iso(kStart));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.refusal().status, 409);
  EXPECT_EQ(full.refusal().error, "This space has used all of its 500 MB of file storage.");
  EXPECT_TRUE(store->insert_upload(upload(10), 0, std::nullopt, format_iso(kStart)));
  EXPECT_EQ(storage_bytes(), 524288000);

  EXPECT_EQ(store->delete_upload(a.id).size(), 2u);
  EXPECT_EQ(storage_bytes(), 524288000 - 1200);
  EXPECT_TRUE(store->delete_upload(a.id).empty());
}

TEST_P(MessageStoreTest, DigestsUnreadNotificationsOncePerDay) {
  NewMessage m{kChannel, kAnn, "@Ben Ortiz look", std::nullopt, std::nullopt, "c1",
               {kBen},   {},   format_iso(kStart)};
  auto sent = store->send(m);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->notified.size(), 1u);
  EXPECT_EQ(sent->emails.size(), 1u);  // the mention e-mail, wanted by default

  const auto day = std::int64_t{86400000};
  EXPECT_TRUE(store->take_digests(format_iso(kStart + 1000), format_iso(kStart + 1000 - day))
                  .empty());  // not a day old yet
  auto digests = store->take_digests(format_iso(kStart + day + 1), format_iso(kStart + 1));
  ASSERT_EQ(digests.size(), 1u);
  EXPECT_EQ(digests[0].to, "ben@example.com");
  EXPECT_NE(digests[0].body.find("Ann Lee mentioned you in #general"), std::string::npos);
  EXPECT_TRUE(store->take_digests(format_iso(kStart + 3 * day), format_iso(kStart + 2 * day))
                  .empty());  // already digested

  {
    auto raw_owner = db::open_database(path);
    auto& raw = *raw_owner;
    raw.prepare(
           "INSERT INTO preference (user_id) VALUES (?1) ON CONFLICT (user_id) DO UPDATE "
           "SET email_mentions = 0, digest = 'off'")
        .bind_all({kBen})
        .run();
  }
  NewMessage again = m;
  again.client_id = "c2";
  auto second = store->send(again);
  EXPECT_TRUE(second->emails.empty());
  EXPECT_TRUE(
      store->take_digests(format_iso(kStart + 5 * day), format_iso(kStart + 4 * day)).empty());
}

// The answer to a send is built without reading the row back: it must be what a read yields.
TEST_P(MessageStoreTest, AnswersASendWithTheMessageAsStored) {
  auto root = store->send({kChannel,
                           kAnn,
                           "root",
                           std::nullopt,
                           std::nullopt,
                           std::nullopt,
                           {},
                           {},
                           format_iso(kStart)});
  ASSERT_TRUE(root);
  const std::string root_id = root->message["id"];
  EXPECT_EQ(root->message, store->message(root_id));

  auto file = upload(1000);
  ASSERT_TRUE(store->insert_upload(file, 0, std::nullopt, format_iso(kStart)));
  const std::vector<NewMessage> cases = {
      {kChannel, kAnn, "plain", std::nullopt, std::nullopt, "c-plain", {}, {}, format_iso(kStart)},
      {kChannel, kAnn, "big news", "banner", std::nullopt, "c-banner", {}, {}, format_iso(kStart)},
      {kChannel, kBen, "a reply", std::nullopt, root_id, "c-reply", {kAnn}, {}, format_iso(kStart)},
      {kChannel,
       kAnn,
       "",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       {file.id},
       format_iso(kStart + 1)},
  };
  for (const auto& m : cases) {
    auto sent = store->send(m);
    ASSERT_TRUE(sent) << m.body;
    EXPECT_TRUE(sent->created);
    EXPECT_EQ(sent->message, store->message(sent->message["id"])) << m.body;
    if (m.parent_id) {
      ASSERT_TRUE(sent->root.has_value());
      EXPECT_EQ(*sent->root, store->message(root_id));
      EXPECT_EQ((*sent->root)["reply_count"], 1);
    }
  }
  EXPECT_EQ(store->message(root_id)["message_attachment"].size(), 0u);
}

// A send's readers are kept per channel until the access version moves: after each change of
// who may read, from any connection, they must be what a fresh query yields.
TEST_P(MessageStoreTest, KeptReadersFollowEveryChangeOfAccess) {
  const std::string cara = "00000000-0000-4000-8000-000000000003";
  db::UserRecord u;
  u.id = cara;
  u.email = "cara@example.com";
  u.created_at = u.updated_at = format_iso(kStart);
  db->insert_user(u);
  auto raw_owner = db::open_database(path);
  auto& raw = *raw_owner;
  auto change = [&](const std::string& sql) { raw.prepare(sql).bind_all({kSpace, cara}).run(); };
  struct Step {
    std::string what, sql;
    std::vector<std::string> readers;
    bool whole_space;
  };
  const std::vector<Step> steps = {
      {"as it is", "", {kAnn, kBen}, true},
      {"a guest joins the space",
       "INSERT INTO space_member (space_id, user_id, role, joined_at) "
       "VALUES (?1, ?2, 'guest', '2030-01-01T09:00:00.000Z')",
       {kAnn, kBen},
       false},
      {"the guest becomes a member",
       "UPDATE space_member SET role = 'member' WHERE space_id = ?1 AND user_id = ?2",
       {kAnn, kBen, cara},
       true},
      {"the channel becomes private",
       "UPDATE channel SET kind = 'private' WHERE space_id = ?1 AND ?2 <> ''",
       {},
       false},
      {"the member joins it",
       "INSERT INTO channel_member (channel_id, user_id, joined_at) SELECT id, ?2, "
       "'2030-01-01T09:00:00.000Z' FROM channel WHERE space_id = ?1",
       {cara},
       false},
      {"the member leaves the space",
       "DELETE FROM space_member WHERE space_id = ?1 AND user_id = ?2",
       {},
       false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (!step.sql.empty()) change(step.sql);
    for (int again = 0; again < 2; ++again) {
      auto kept = store->readers(kChannel, kSpace);
      EXPECT_EQ(kept->ids, step.readers);
      EXPECT_EQ(kept->ids, store->readers(kChannel));
      EXPECT_EQ(kept->whole_space, step.whole_space);
    }
  }
}

// Sends from many threads at once share transactions: each is still stored once or not at all,
// a refused one (a mention of an outsider, a reply to a missing thread) leaves nothing behind, and
// a repeated clientId answers with the one stored message.
TEST_P(MessageStoreTest, ConcurrentSendsAreEachStoredOnceOrNotAtAll) {
  constexpr int kThreads = 8, kEach = 40;
  struct Result {
    std::string client_id, message_id;
    bool ok = false, created = false;
  };
  std::vector<std::vector<Result>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        NewMessage m{kChannel, t % 2 ? kBen : kAnn, "hello", {}, {}, {}, {},
                     {},       format_iso(kStart)};
        // Every fourth send repeats a clientId another thread of the same author also sends.
        m.client_id = i % 4 == 0 ? "shared-" + std::to_string(t % 2) + "-" + std::to_string(i)
                                 : "own-" + std::to_string(t) + "-" + std::to_string(i);
        if (i % 5 == 1) m.mention_ids = {"00000000-0000-4000-8000-0000000000ff"};
        if (i % 7 == 3) m.parent_id = "00000000-0000-4000-8000-0000000000fe";
        auto out = store->send(m);
        Result r{*m.client_id};
        r.ok = static_cast<bool>(out);
        if (out) {
          r.created = out->created;
          r.message_id = out->message["id"];
        }
        results[t].push_back(r);
      }
    });
  }
  for (auto& th : threads) th.join();

  std::map<std::string, std::string> stored;  // client id -> message id
  {
    auto raw_owner = db::open_database(path);
    auto& raw = *raw_owner;
    auto s = raw.prepare("SELECT client_id, id FROM message WHERE channel_id = ?1");
    s.bind_all({kChannel});
    while (s.step()) ASSERT_TRUE(stored.emplace(s.text(0), s.text(1)).second) << s.text(0);
  }
  std::map<std::string, int> created;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      const auto& r = results[t][i];
      const bool refused = i % 5 == 1 || i % 7 == 3;
      EXPECT_EQ(r.ok, !refused) << r.client_id;
      if (refused) {
        // The shared ids of a refused send are refused for every thread alike, so none is stored.
        EXPECT_EQ(stored.count(r.client_id), 0u) << r.client_id;
        continue;
      }
      ASSERT_EQ(stored.count(r.client_id), 1u) << r.client_id;
      EXPECT_EQ(stored[r.client_id], r.message_id) << r.client_id;
      created[r.client_id] += r.created;
    }
  }
  for (const auto& [client_id, n] : created) EXPECT_EQ(n, 1) << client_id;
  EXPECT_EQ(created.size(), stored.size());
}

// New messages wait for the search index and are indexed every so many sends: a search must
// still find every stored message as it reads now, whether its index entry waited or not.
TEST_P(MessageStoreTest, SearchFindsEverySendWhetherItsIndexWaitedOrNot) {
  constexpr int kThreads = 4, kEach = 80;  // more than twice the sends between indexings
  std::vector<std::vector<std::optional<std::string>>> sent(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        NewMessage m{kChannel,
                     t % 2 ? kBen : kAnn,
                     "note w" + std::to_string(t) + "x" + std::to_string(i) + "z",
                     {},
                     {},
                     {},
                     {},
                     {},
                     format_iso(kStart + i)};
        // Every ninth send is refused (a mention of an outsider) and must leave nothing.
        if (i % 9 == 4) m.mention_ids = {"00000000-0000-4000-8000-0000000000ff"};
        auto out = store->send(m);
        sent[t].push_back(out ? std::optional<std::string>(out->message["id"]) : std::nullopt);
      }
    });
  }
  for (auto& th : threads) th.join();
  // The first send of each thread was indexed long ago, the last perhaps not yet: edit both of
  // thread 0, delete both of thread 1.
  const auto at = format_iso(kStart + 1000);
  store->edit(*sent[0].front(), "edited first", {}, at);
  store->edit(*sent[0].back(), "edited last", {}, at);
  bool banner = false;
  store->remove(*sent[1].front(), at, banner);
  store->remove(*sent[1].back(), at, banner);

  auto found = [&](const std::string& word) {
    db::SearchArgs args;
    args.space_id = kSpace;
    args.query = word;
    std::vector<std::string> out;
    for (const auto& row : db->search_messages(args, kAnn)) out.push_back(row["id"]);
    return out;
  };
  using V = std::vector<std::string>;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      // Searches match prefixes: the closing letter keeps "w0x1" from finding "w0x10".
      const auto word = "w" + std::to_string(t) + "x" + std::to_string(i) + "z";
      const auto& id = sent[t][i];
      EXPECT_EQ(id.has_value(), i % 9 != 4) << word;
      const bool changed = (t == 0 || t == 1) && (i == 0 || i == kEach - 1);
      EXPECT_EQ(found(word), id && !changed ? V{*id} : V{}) << word;
    }
  }
  EXPECT_EQ(found("edited"), (V{*sent[0].back(), *sent[0].front()}));
  if (GetParam() == db::Dialect::Sqlite) {
    auto raw = db::open_database(path);
    EXPECT_NO_THROW(raw->exec("INSERT INTO message_fts(message_fts) VALUES ('integrity-check')"));
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, MessageStoreTest, testing_support::dialects(),
                         testing_support::dialect_name);

}  // namespace
}  // namespace banterly::chat::messages
