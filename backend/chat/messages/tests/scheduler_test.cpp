// The scheduler with a clock the test controls, over a real database: due messages go out
// once, at their time, through the normal send path, also across a restart; those that cannot
// go out say why.

#include "chat/messages/scheduler.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "backend/db/sql_store.hpp"
#include "backend/storage/file_store.hpp"
#include "backend/util/time.hpp"
#include "chat/messages/message_service.hpp"
#include "chat/messages/message_store.hpp"
#include "test_database.hpp"

namespace banterly::chat::messages {
namespace {

const std::string kAnn = "00000000-0000-4000-8000-000000000001";
const std::string kBen = "00000000-0000-4000-8000-000000000002";
const std::string kSpace = "00000000-0000-4000-8000-000000005001";
const std::string kOpen = "00000000-0000-4000-8000-000000007001";
const std::string kPrivate = "00000000-0000-4000-8000-000000007002";
// Every clock value in these tests is milliseconds counted from this instant, so due times read as
// offsets such as kStart + 60000.
const std::int64_t kStart = *parse_iso("2030-01-01T09:00:00Z");

// Keeps only the topic and event name of each publish and drops the payload, so a test can count
// how often one event went out.
struct Recorder : realtime::Publisher {
  std::vector<std::pair<std::string, std::string>> events;
  void publish(const std::string& topic, const std::string& event, const nlohmann::json&) override {
    events.emplace_back(topic, event);
  }
};

// One running "server": its own store connections, service and scheduler on a shared database.
struct Instance {
  // Each Instance opens its own SqlStore on the shared database, so two Instances made one after
  // the other act like a server before and after a restart. Members are built in declaration
  // order: store, files and publisher exist before service, and service before scheduler, whose
  // callbacks capture this. The clock is captured by reference, so a test moves time by assigning
  // to its own variable.
  Instance(const Config& config, db::SqlStore& db, std::int64_t& clock)
      : own(config.database()),
        store(own.pool()),
        files(config, db, "a test secret that is long enough to sign with"),
        service(config, store, files, publisher),
        scheduler([&clock] { return clock; },
                  [this]() -> std::optional<std::int64_t> {
                    // next_due gives text; it is turned into epoch milliseconds here, and nothing
                    // is returned when no entry is waiting.
                    auto next = store.next_due();
                    return next ? parse_iso(*next) : std::nullopt;
                  },
                  [this](std::int64_t now) { service.deliver_due(now); }) {}
  db::SqlStore own;
  MessageStore store;
  storage::FileStore files;
  Recorder publisher;
  MessageService service;
  Scheduler scheduler;
};

// On SQLite and, when a server is given, on PostgreSQL.
class SchedulerTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    BANTERLY_SKIP_WITHOUT(GetParam());
    config.data_dir = dir.path();
    database.emplace(GetParam(), dir.path());
    // Only PostgreSQL takes its URL from the test database; SQLite runs leave database_url unset.
    if (GetParam() == db::Dialect::Postgres) config.database_url = database->target();
    db = std::make_unique<db::SqlStore>(config.database());
    const std::vector<std::pair<std::string, std::string>> users = {{kAnn, "ann@example.com"},
                                                                    {kBen, "ben@example.com"}};
    for (const auto& [id, email] : users) {
      db::UserRecord u;
      u.id = id;
      u.email = email;
      u.created_at = u.updated_at = format_iso(kStart);
      db->insert_user(u);
    }
    db->insert_space({kSpace, "Studio", "forest", std::nullopt, kAnn, format_iso(kStart)});
    db->insert_space_member(kSpace, kAnn, "owner");
    db->insert_space_member(kSpace, kBen, "member");
    db->insert_channel({kOpen, kSpace, std::nullopt, "public", "general", std::nullopt,
                        std::nullopt, kAnn, format_iso(kStart)});
    db->insert_channel({kPrivate, kSpace, std::nullopt, "private", "leads", std::nullopt,
                        std::nullopt, kAnn, format_iso(kStart)});
    // Both users start as members of the private channel, so removing one later is what makes that
    // user's scheduled send fail.
    db->insert_channel_member(kPrivate, kAnn);
    db->insert_channel_member(kPrivate, kBen);
  }
  // Only the shared store is reset here; each test builds its Instances as locals, and they are
  // gone before this runs.
  void TearDown() override { db.reset(); }

  std::string schedule(Instance& at, const std::string& channel, const std::string& user,
                       const std::string& body, std::int64_t send_at) {
    // Ids come from a per-test counter: the first call gives the last group "100000000001", the
    // second "100000000002", so every id keeps twelve digits and is unique within a test.
    ScheduledRecord r{"00000000-0000-4000-8000-" + std::to_string(100000000000 + ++made),
                      channel,
                      user,
                      body,
                      format_iso(send_at),
                      format_iso(kStart),
                      std::nullopt,
                      std::nullopt,
                      {}};
    at.store.schedule(r);
    return r.id;
  }

  // A fresh connection counts the rows, so it sees whatever any Instance has committed.
  std::int64_t messages_in(const std::string& channel) {
    auto raw = db::open_database(config.database());
    auto s = raw->prepare("SELECT count(*) FROM message WHERE channel_id = ?1");
    s.bind_all({channel});
    s.step();
    return s.integer(0);
  }

  testing_support::TempDir dir{"scheduler-test"};
  std::optional<testing_support::TestDatabase> database;
  Config config;
  std::unique_ptr<db::SqlStore> db;
  std::int64_t clock = kStart;
  int made = 0;
};

TEST_P(SchedulerTest, SendsOnceWhenDueThroughTheNormalSendPath) {
  Instance server(config, *db, clock);
  // The leading "!! " is checked below: it comes out as a banner message whose body lacks the
  // marker.
  schedule(server, kOpen, kAnn, "!! Launch at noon", kStart + 60000);

  // One millisecond before the due time, poll reports that nothing ran and no row exists.
  clock = kStart + 59999;
  EXPECT_FALSE(server.scheduler.poll());
  EXPECT_EQ(messages_in(kOpen), 0);

  clock = kStart + 60000;
  EXPECT_TRUE(server.scheduler.poll());
  EXPECT_EQ(messages_in(kOpen), 1);
  auto banner = server.store.banner(kOpen);
  ASSERT_FALSE(banner.is_null());
  EXPECT_EQ(banner["body"], "Launch at noon");
  EXPECT_EQ(banner["emphasis"], "banner");
  EXPECT_EQ(server.store.scheduled(kOpen, kAnn).size(), 0u);
  // The message must be announced on its channel topic exactly once.
  auto created = std::pair{"channel:" + kOpen, std::string("message.created")};
  EXPECT_EQ(std::count(server.publisher.events.begin(), server.publisher.events.end(), created), 1);

  // An hour later nothing is due, because the delivered entry left the scheduled list.
  clock += 3600000;
  EXPECT_FALSE(server.scheduler.poll());
  EXPECT_EQ(messages_in(kOpen), 1);
}

TEST_P(SchedulerTest, SurvivesARestartWithoutLosingOrRepeating) {
  {
    Instance before(config, *db, clock);
    schedule(before, kOpen, kAnn, "first", kStart + 1000);
    schedule(before, kOpen, kBen, "second", kStart + 2000);
    // At 1500 only the entry due at 1000 has come due; the one due at 2000 must stay in the
    // database.
    clock = kStart + 1500;
    EXPECT_TRUE(before.scheduler.poll());
  }
  EXPECT_EQ(messages_in(kOpen), 1);
  // A new Instance reads the remaining entry from the database, not from any state left by the
  // first one.
  Instance after(config, *db, clock);
  clock = kStart + 5000;
  EXPECT_TRUE(after.scheduler.poll());
  // The second poll finds nothing due, so the entry was delivered only once.
  EXPECT_FALSE(after.scheduler.poll());
  EXPECT_EQ(messages_in(kOpen), 2);
  // A third start must not resend anything that was already delivered.
  Instance again(config, *db, clock);
  EXPECT_FALSE(again.scheduler.poll());
  EXPECT_EQ(messages_in(kOpen), 2);
}

TEST_P(SchedulerTest, RecordsWhyAMessageCouldNotGoOut) {
  Instance server(config, *db, clock);
  schedule(server, kPrivate, kBen, "are we still on?", kStart + 1000);
  {
    auto raw = db::open_database(config.database());
    // Ben leaves the channel after scheduling, so the send is refused only when it falls due.
    raw->prepare("DELETE FROM channel_member WHERE channel_id = ?1 AND user_id = ?2")
        .bind_all({kPrivate, kBen})
        .run();
  }
  clock = kStart + 1000;
  // Poll reports true because an entry was due and handled, even though no message was stored.
  EXPECT_TRUE(server.scheduler.poll());
  EXPECT_EQ(messages_in(kPrivate), 0);
  auto listed = server.store.scheduled(kPrivate, kBen);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["failed_reason"], "You're no longer in this channel.");
  // A failed entry is not retried.
  EXPECT_FALSE(server.scheduler.poll());
}

TEST_P(SchedulerTest, PollAlwaysRunsPeriodicWorkEvenWithNothingDue) {
  int runs = 0;
  // With nothing ever due, only poll(true) calls run_due.
  Scheduler s([this] { return clock; }, [] { return std::optional<std::int64_t>{}; },
              [&runs](std::int64_t) { ++runs; });
  EXPECT_FALSE(s.poll());
  EXPECT_TRUE(s.poll(true));
  EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, SchedulerTest, testing_support::dialects(),
                         testing_support::dialect_name);

}  // namespace
}  // namespace banterly::chat::messages
