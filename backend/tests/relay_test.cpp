// The relay between backend processes: how events are written into notifications and read back
// (sizes, malformed texts), and, when a PostgreSQL database is given, two relays on one
// database as two processes would use it.

#include "backend/realtime/relay.hpp"

#include <libpq-fe.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/realtime/postgres_relay.hpp"

namespace banterly::realtime {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

RelayedEvent broadcast(const std::string& topic, json payload,
                       std::optional<std::int64_t> version = 7) {
  return {RelayedEvent::Kind::Broadcast, topic, "message.created", std::move(payload), version, {}};
}

RelayedEvent sessions_ended(const std::string& user) {
  return {RelayedEvent::Kind::SessionsEnded, {}, {}, {}, std::nullopt, user};
}

TEST(RelayEncoding, EventsComeBackAsTheyWereSent) {
  for (const auto& event :
       {broadcast("channel:c1", {{"id", "m1"}, {"body", "héllo 👋"}, {"n", 3}}),
        broadcast("user:u1", json::object(), 0),
        broadcast("space:s1", json::array({1, 2}), 1LL << 40), broadcast("channel:c1", nullptr),
        broadcast("channel:c1", {{"n", 1}}, std::nullopt), sessions_ended("u1")}) {
    auto text = encode_notification("origin-a", 42, event);
    auto back = decode_notification(text);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error().message;
    EXPECT_EQ(back->origin, "origin-a");
    ASSERT_TRUE(std::holds_alternative<RelayedEvent>(back->body)) << text;
    EXPECT_EQ(std::get<RelayedEvent>(back->body), event) << text;
  }
  auto reference = decode_notification(encode_reference("origin-b", 9001));
  ASSERT_TRUE(reference.ok());
  EXPECT_EQ(reference->origin, "origin-b");
  EXPECT_EQ(std::get<std::int64_t>(reference->body), 9001);
}

// Two equal events sent together must stay two: PostgreSQL folds equal notifications of one
// transaction into one, so each carries its own number.
TEST(RelayEncoding, EqualEventsGetDifferentTexts) {
  auto e = broadcast("channel:c1", {{"typing", true}});
  EXPECT_NE(encode_notification("o", 1, e), encode_notification("o", 2, e));
}

// What decides whether an event goes as a notification or as a stored row is its encoded size
// in bytes, multi-byte characters included.
TEST(RelayEncoding, SizesAreCountedInBytes) {
  const auto overhead = encode_notification("origin-a", 1, broadcast("channel:c1", "")).size();
  const auto room = kNotificationLimit - overhead;
  auto exact = encode_notification("origin-a", 1, broadcast("channel:c1", std::string(room, 'x')));
  EXPECT_EQ(exact.size(), kNotificationLimit);
  auto over =
      encode_notification("origin-a", 1, broadcast("channel:c1", std::string(room + 1, 'x')));
  EXPECT_EQ(over.size(), kNotificationLimit + 1);
  // "é" is two bytes: half as many of them fit.
  std::string accents;
  for (std::size_t i = 0; i < room / 2 + 1; ++i) accents += "é";
  EXPECT_GT(encode_notification("origin-a", 1, broadcast("channel:c1", accents)).size(),
            kNotificationLimit);
  EXPECT_LT(encode_reference("origin-a", std::numeric_limits<std::int64_t>::max()).size(), 64u);
  // A big payload still decodes whole (as it does after a trip through the stored row).
  auto big = broadcast("channel:c1", {{"body", std::string(100000, 'y')}});
  auto back = decode_notification(encode_notification("o", 1, big), false);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(std::get<RelayedEvent>(back->body), big);
}

TEST(RelayEncoding, RefusesMalformedNotifications) {
  const std::vector<std::string> bad = {
      "",
      "not json",
      "[]",
      R"("text")",
      R"({})",
      R"({"o":""})",
      R"({"o":5,"k":"b","t":"channel:c","e":"x","v":1,"p":{}})",
      R"({"o":"a"})",
      R"({"o":"a","k":"x"})",
      R"({"o":"a","k":"b","e":"x","v":1,"p":{}})",
      R"({"o":"a","k":"b","t":"","e":"x","v":1,"p":{}})",
      R"({"o":"a","k":"b","t":"channel:c","v":1,"p":{}})",
      R"({"o":"a","k":"b","t":"channel:c","e":"x","v":"1","p":{}})",
      R"({"o":"a","k":"b","t":"channel:c","e":"x","v":1.5,"p":{}})",
      R"({"o":"a","k":"b","t":"channel:c","e":"x","v":1})",
      R"({"o":"a","k":"s"})",
      R"({"o":"a","k":"s","u":7})",
      R"({"o":"a","r":0})",
      R"({"o":"a","r":"12"})",
      R"({"o":"a","r":null})",
      std::string(100, '[') + std::string(100, ']'),
  };
  for (const auto& text : bad) {
    auto decoded = decode_notification(text);
    EXPECT_FALSE(decoded.ok()) << text;
    if (!decoded.ok()) {
      EXPECT_FALSE(decoded.error().message.empty());
    }
  }
  // A stored row never holds a reference: that would let one notification chain to others.
  EXPECT_FALSE(decode_notification(encode_reference("a", 3), false).ok());
}

// ---- two relays on one PostgreSQL database ------------------------------------------------

// The address of a database to test against (scripts/with-postgres provides one); without it,
// these tests are skipped.
std::optional<std::string> test_database() {
  const char* url = std::getenv("BANTERLY_TEST_POSTGRES");
  if (!url || std::string_view(url).rfind("postgres", 0) != 0) return std::nullopt;
  return std::string(url);
}

// What one relay received and logged, with waits for what a test expects.
struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RelayedEvent> events;
  std::vector<std::string> log;
  int missed = 0;

  PostgresRelay::Deliver deliver() {
    return [this](const RelayedEvent& e) {
      std::lock_guard lock(mutex);
      events.push_back(e);
      changed.notify_all();
    };
  }
  PostgresRelay::Log logger() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex);
      log.emplace_back(line);
      changed.notify_all();
    };
  }
  std::function<void()> on_missed() {
    return [this] {
      std::lock_guard lock(mutex);
      ++missed;
      changed.notify_all();
    };
  }
  bool wait_missed() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return missed > 0; });
  }
  bool wait_events(std::size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return events.size() >= n; });
  }
  bool wait_log(const std::string& part) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] {
      for (const auto& line : log) {
        if (line.find(part) != std::string::npos) return true;
      }
      return false;
    });
  }
  std::size_t event_count() {
    std::lock_guard lock(mutex);
    return events.size();
  }
};

class RelayOnPostgres : public testing::Test {
 protected:
  void SetUp() override {
    url_ = test_database();
    if (!url_) GTEST_SKIP() << "BANTERLY_TEST_POSTGRES is not set";
    // A channel of this test's own: tests run side by side on one database.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    channel_ = "relay_test_" + std::to_string(::getpid()) + "_" + std::to_string(info->line());
    PostgresRelay::Options fast;
    fast.channel = channel_;
    fast.retry_min = 50ms;
    fast.retry_max = 200ms;
    a_ = std::make_unique<PostgresRelay>(*url_, a_inbox_.deliver(), a_inbox_.logger(), fast);
    b_ = std::make_unique<PostgresRelay>(*url_, b_inbox_.deliver(), b_inbox_.logger(), fast);
    a_->on_missed(a_inbox_.on_missed());
    b_->on_missed(b_inbox_.on_missed());
    a_->start();
    b_->start();
    ASSERT_TRUE(a_->wait_listening(10s));
    ASSERT_TRUE(b_->wait_listening(10s));
  }

  // Runs SQL on a connection of the test's own.
  void sql(const std::string& text) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(url_->c_str()), &PQfinish);
    ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), text.c_str()), &PQclear);
    auto status = PQresultStatus(r.get());
    ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(c.get());
  }

  std::optional<std::string> url_;
  std::string channel_;
  Inbox a_inbox_, b_inbox_;
  std::unique_ptr<PostgresRelay> a_, b_;
};

TEST_F(RelayOnPostgres, EventsReachTheOtherProcessInOrderAndNotTheSender) {
  const json long_payload = {{"body", std::string(20000, 'z')}, {"name", "naïve"}};
  std::vector<RelayedEvent> sent = {broadcast("channel:c1", {{"n", 1}}),
                                    broadcast("channel:c1", {{"n", 1}}),  // equal, still two
                                    broadcast("channel:c1", long_payload, 12), sessions_ended("u9"),
                                    broadcast("user:u1", {{"n", 4}})};
  for (const auto& e : sent) a_->send(e);
  ASSERT_TRUE(b_inbox_.wait_events(sent.size()));
  {
    std::lock_guard lock(b_inbox_.mutex);
    EXPECT_EQ(b_inbox_.events, sent);
  }
  // B's own event reaches A, and by then A would have heard its own ones too: it did not.
  b_->send(broadcast("space:s1", {{"from", "b"}}));
  ASSERT_TRUE(a_inbox_.wait_events(1));
  std::lock_guard lock(a_inbox_.mutex);
  ASSERT_EQ(a_inbox_.events.size(), 1u);
  EXPECT_EQ(a_inbox_.events[0].payload["from"], "b");
}

TEST_F(RelayOnPostgres, IgnoresMalformedNotificationsWithALogLine) {
  sql("NOTIFY " + channel_ + ", 'not json'");
  sql("NOTIFY " + channel_ + R"(, '{"o":"x","r":999999999}')");
  ASSERT_TRUE(b_inbox_.wait_log("ignored a malformed notification"));
  ASSERT_TRUE(b_inbox_.wait_log("could not be read"));
  a_->send(broadcast("channel:c1", {{"after", true}}));
  ASSERT_TRUE(b_inbox_.wait_events(1));
  EXPECT_EQ(b_inbox_.event_count(), 1u);
}

TEST_F(RelayOnPostgres, ListensAndSendsAgainAfterLosingItsConnections) {
  a_->send(broadcast("channel:c1", {{"n", 1}}));
  ASSERT_TRUE(b_inbox_.wait_events(1));
  // Ends every relay connection, as a database restart or a dropped network path would.
  sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE application_name = 'banterly relay " +
      channel_ + "'");
  ASSERT_TRUE(b_inbox_.wait_log("listening again"));
  ASSERT_TRUE(a_inbox_.wait_log("listening again"));
  // Events sent meanwhile were missed: the fan-out hears of it (and sends its clients to rejoin).
  EXPECT_TRUE(b_inbox_.wait_missed());
  a_->send(broadcast("channel:c1", {{"n", 2}}));
  ASSERT_TRUE(b_inbox_.wait_events(2));
  std::lock_guard lock(b_inbox_.mutex);
  EXPECT_EQ(b_inbox_.events.back().payload["n"], 2);
}

TEST_F(RelayOnPostgres, StopSendsWhatWasQueued) {
  for (int i = 0; i < 300; ++i) a_->send(broadcast("channel:c1", {{"n", i}}));
  a_->stop();
  ASSERT_TRUE(b_inbox_.wait_events(300));
  std::lock_guard lock(b_inbox_.mutex);
  EXPECT_EQ(b_inbox_.events.back().payload["n"], 299);
}

}  // namespace
}  // namespace banterly::realtime
