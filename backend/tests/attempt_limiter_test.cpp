#include "backend/auth/attempt_limiter.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "backend/auth/stored_attempt_buckets.hpp"
#include "backend/db/migrations.hpp"
#include "test_database.hpp"

namespace banterly::auth {
namespace {

// Small rules keep the cases short: 3 per account, refilled one a second; 5 per address.
AttemptLimiter limiter() { return AttemptLimiter({3, 1000}, {5, 1000}); }

TEST(AttemptLimiter, AllowsTheBurstThenTellsHowLongToWait) {
  auto l = limiter();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.charge("a@x", "1.1.1.1", 0)) << i;
  EXPECT_EQ(l.charge("a@x", "1.1.1.1", 0), 1);
  EXPECT_EQ(l.charge("a@x", "1.1.1.1", 400), 1);  // 0.4 regained: still a whole second to go
  EXPECT_FALSE(l.charge("a@x", "1.1.1.1", 1000));
  EXPECT_TRUE(l.charge("a@x", "1.1.1.1", 1000));
}

TEST(AttemptLimiter, LimitsAnAddressAcrossAccountsAndAccountsAcrossAddresses) {
  auto l = limiter();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(l.charge("a" + std::to_string(i), "1.1.1.1", 0));
  EXPECT_TRUE(l.charge("fresh", "1.1.1.1", 0));
  EXPECT_FALSE(l.charge("fresh", "2.2.2.2", 0));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.charge("b", std::to_string(i), 0));
  EXPECT_TRUE(l.charge("b", "9.9.9.9", 0));
}

TEST(AttemptLimiter, ARightPasswordGivesItsChargeBack) {
  auto l = limiter();
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(l.charge("a@x", "1.1.1.1", 0)) << i;
    l.refund("a@x", "1.1.1.1", 0);
  }
  // Refunds never raise a bucket past its burst.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.charge("a@x", "1.1.1.1", 0));
  EXPECT_TRUE(l.charge("a@x", "1.1.1.1", 0));
}

// Buckets in one place that two limiters share, as two processes share a table.
struct MapBuckets : AttemptLimiter::SharedBuckets {
  std::map<std::string, AttemptLimiter::Bucket> rows;
  void update(const std::string& account, const std::string& address, std::int64_t,
              const Change& change) override {
    auto load = [&](const std::string& key) -> std::optional<AttemptLimiter::Bucket> {
      auto it = rows.find(key);
      return it == rows.end() ? std::nullopt : std::optional(it->second);
    };
    auto a = load("account:" + account);
    auto b = load("address:" + address);
    change(a, b);
    if (a) rows["account:" + account] = *a;
    if (b) rows["address:" + address] = *b;
  }
};

// Several processes: guesses spread over them meet one limit, and a refund in one counts in all.
TEST(AttemptLimiter, ProcessesSharingBucketsShareTheLimit) {
  struct Shared : AttemptLimiter::SharedBuckets {
    MapBuckets* to;
    explicit Shared(MapBuckets* t) : to(t) {}
    void update(const std::string& a, const std::string& b, std::int64_t now,
                const Change& change) override {
      to->update(a, b, now, change);
    }
  };
  MapBuckets table;
  AttemptLimiter one({3, 1000}, {5, 1000}, std::make_unique<Shared>(&table));
  AttemptLimiter two({3, 1000}, {5, 1000}, std::make_unique<Shared>(&table));
  EXPECT_FALSE(one.charge("a@x", "1.1.1.1", 0));
  EXPECT_FALSE(two.charge("a@x", "2.2.2.2", 0));
  EXPECT_FALSE(one.charge("a@x", "3.3.3.3", 0));
  EXPECT_EQ(two.charge("a@x", "4.4.4.4", 0), 1);
  two.refund("a@x", "3.3.3.3", 0);
  EXPECT_FALSE(one.charge("a@x", "5.5.5.5", 0));
  EXPECT_TRUE(two.charge("a@x", "5.5.5.5", 0));
  EXPECT_FALSE(one.charge("a@x", "5.5.5.5", 1000));
  EXPECT_EQ(table.rows.size(), 6u);
}

// The buckets in the database, as every process on PostgreSQL keeps them: two pools on one
// database stand for two processes.
class StoredBuckets : public testing::TestWithParam<db::Dialect> {};

TEST_P(StoredBuckets, ProcessesOnOneDatabaseMeetOneLimit) {
  BANTERLY_SKIP_WITHOUT(GetParam());
  testing_support::TempDir dir;
  testing_support::TestDatabase database(GetParam(), dir.path());
  auto open = [&] {
    return std::make_unique<db::Pool>(database.target(), 1,
                                      [](db::Database& d) { db::migrate(d); });
  };
  auto pool_one = open();
  auto pool_two = open();
  AttemptLimiter one({3, 1000}, {5, 1000}, std::make_unique<StoredAttemptBuckets>(*pool_one));
  AttemptLimiter two({3, 1000}, {5, 1000}, std::make_unique<StoredAttemptBuckets>(*pool_two));
  EXPECT_FALSE(one.charge("a@x", "1.1.1.1", 0));
  EXPECT_FALSE(two.charge("a@x", "1.1.1.1", 0));
  EXPECT_FALSE(one.charge("a@x", "2.2.2.2", 0));
  EXPECT_EQ(two.charge("a@x", "2.2.2.2", 500), 1);
  one.refund("a@x", "2.2.2.2", 500);
  EXPECT_FALSE(two.charge("a@x", "3.3.3.3", 500));
  // Fractions of a token are kept as such: 0.5 left at 500 ms is 1.4 at 1400 ms, then 0.5.
  EXPECT_FALSE(one.charge("a@x", "3.3.3.3", 1400));
  EXPECT_EQ(two.charge("a@x", "3.3.3.3", 1500), 1);
  // The address counts across accounts in every process.
  for (int i = 0; i < 5; ++i) {
    auto& limiter = i % 2 ? one : two;
    EXPECT_FALSE(limiter.charge("p" + std::to_string(i), "9.9.9.9", 0)) << i;
  }
  EXPECT_EQ(one.charge("fresh", "9.9.9.9", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoredBuckets, testing_support::dialects(),
                         testing_support::dialect_name);

}  // namespace
}  // namespace banterly::auth
