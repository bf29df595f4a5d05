/*
 * Tests Prefetch, which runs the reader given to start in the background and then answers take
 * from the items it read. take has three answers: kUnknown, meaning a live read is needed;
 * kNoItem, meaning the key has no item; or the secret, handed out only once. invalidate, used for
 * a write or delete, drops what is held for a key, and if it comes while the read is in flight,
 * the whole read is given up.
 */
#include "secrets/prefetch.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace banterly::secrets {
namespace {

using namespace std::chrono_literals;

constexpr const char* kService = "co.lumenfold.banterly";

// Two readable items, and one the read left to a live read (say, in a locked collection).
hearthkit::Result<ServiceItems> two_items(const std::string& service) {
  if (service != kService) return ServiceItems{};
  // The first list holds the values read and the second every key that has an item; "locked" has
  // an item but no value.
  return ServiceItems{{{"s.count", "1"}, {"s.0", "token"}}, {"s.count", "s.0", "locked"}};
}

// The same with an item of a locked collection, which may belong to any key.
hearthkit::Result<ServiceItems> with_locked_item(const std::string& service) {
  auto items = two_items(service);
  // With complete false, a key missing from the list may still have an item, so it cannot be
  // answered as missing.
  items->complete = false;
  return items;
}

hearthkit::Result<ServiceItems> failing(const std::string& /*service*/) {
  return hearthkit::Error{
      "The name org.freedesktop.secrets was not provided by any .service files"};
}

// A read that waits until the test opens the gate.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  bool entered = false;
};
// Shared by the test thread and the reader thread on one condition variable: entered tells the
// test that the read has begun, and open releases the read. Because it is global, the test that
// uses it resets it first.
Gate gate;

hearthkit::Result<ServiceItems> gated(const std::string& service) {
  std::unique_lock lock(gate.mutex);
  gate.entered = true;
  gate.opened.notify_all();
  gate.opened.wait(lock, [] { return gate.open; });
  return two_items(service);
}

const std::optional<KnownSecret> kUnknown;
const std::optional<KnownSecret> kNoItem{KnownSecret{}};

TEST(PrefetchTest, AnswersEachSecretOfItsServiceOnce) {
  Prefetch prefetch;
  prefetch.start(kService, Prefetch::kKeepFor, &two_items);
  EXPECT_EQ(prefetch.take(kService, "s.0"), KnownSecret("token"));
  EXPECT_EQ(prefetch.take(kService, "s.0"), kUnknown) << "a secret is answered only once";
  EXPECT_EQ(prefetch.take("some.other.app", "s.count"), kUnknown);
  EXPECT_EQ(prefetch.take(kService, "locked"), kUnknown) << "left to a live read";
  EXPECT_EQ(prefetch.take(kService, "s.count"), KnownSecret("1"));
  EXPECT_EQ(prefetch.held(), 0U);
}

TEST(PrefetchTest, AnswersKeysWithoutAnItemAsMissingUntilWritten) {
  Prefetch prefetch;
  prefetch.start(kService, Prefetch::kKeepFor, &two_items);
  // Unlike a value, a missing answer repeats until invalidate says the key may have been written.
  EXPECT_EQ(prefetch.take(kService, "s-code-verifier.count"), kNoItem);
  EXPECT_EQ(prefetch.take(kService, "s-code-verifier.count"), kNoItem);
  prefetch.invalidate("s-code-verifier.count");
  EXPECT_EQ(prefetch.take(kService, "s-code-verifier.count"), kUnknown);

  Prefetch locked;
  locked.start(kService, Prefetch::kKeepFor, &with_locked_item);
  EXPECT_EQ(locked.take(kService, "s-code-verifier.count"), kUnknown) << "a locked item may be it";
  EXPECT_EQ(locked.take(kService, "s.0"), KnownSecret("token"));
}

TEST(PrefetchTest, AnswersNothingUnlessStartedOrWhenTheReadFailed) {
  Prefetch idle;
  EXPECT_EQ(idle.take(kService, "s.0"), kUnknown);
  idle.invalidate("s.0");

  Prefetch failed;
  failed.start(kService, Prefetch::kKeepFor, &failing);
  // A failed read leaves every key unknown, even one that was never stored.
  EXPECT_EQ(failed.take(kService, "s.0"), kUnknown);
  EXPECT_EQ(failed.take(kService, "never-stored"), kUnknown);
}

TEST(PrefetchTest, AWriteOrDeleteDropsTheKeysValue) {
  Prefetch prefetch;
  prefetch.start(kService, Prefetch::kKeepFor, &two_items);
  // The two values of s.count and s.0; the locked item brings none.
  ASSERT_EQ(prefetch.held(), 2U);
  prefetch.invalidate("s.0");
  EXPECT_EQ(prefetch.take(kService, "s.0"), kUnknown);
  EXPECT_EQ(prefetch.take(kService, "s.count"), KnownSecret("1"));
}

TEST(PrefetchTest, AWriteBeforeTheReadArrivesGivesTheWholeReadUp) {
  {
    std::lock_guard lock(gate.mutex);
    gate.open = false;
    gate.entered = false;
  }
  Prefetch prefetch;
  prefetch.start(kService, Prefetch::kKeepFor, &gated);
  {
    std::unique_lock lock(gate.mutex);
    gate.opened.wait(lock, [] { return gate.entered; });
  }
  // The read is under way and may already hold the old value of the key being written.
  prefetch.invalidate("s.0");
  {
    std::lock_guard lock(gate.mutex);
    gate.open = true;
  }
  gate.opened.notify_all();
  // The read arrived after the invalidation, so all of it is discarded, including keys that have
  // no item.
  EXPECT_EQ(prefetch.take(kService, "s.0"), kUnknown);
  EXPECT_EQ(prefetch.take(kService, "s.count"), kUnknown);
  EXPECT_EQ(prefetch.take(kService, "never-stored"), kUnknown);
}

TEST(PrefetchTest, WipesWhatThePageNeverAskedFor) {
  Prefetch prefetch;
  // A keeping time of 0 ms lets the held values expire at once; the loop below allows at most 2000
  // × 10 ms = 20 s.
  prefetch.start(kService, 0ms, &two_items);
  // Waits for the keeping time to pass; the limit only guards against a hang.
  for (int i = 0; i < 2000 && prefetch.held() > 0; ++i) std::this_thread::sleep_for(10ms);
  // Expired values are wiped, and a key with no item stops being answered as missing.
  EXPECT_EQ(prefetch.held(), 0U);
  EXPECT_EQ(prefetch.take(kService, "s.0"), kUnknown);
  EXPECT_EQ(prefetch.take(kService, "never-stored"), kUnknown) << "missing only while fresh";
}

}  // namespace
}  // namespace banterly::secrets
