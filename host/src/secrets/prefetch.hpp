#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "hearthkit/result.hpp"
#include "keychain.hpp"

namespace banterly::secrets {

/// What the start-up read knows of one key: its secret, or nullopt when the key has no item.
using KnownSecret = std::optional<std::string>;

/// Reads the service's items from the Secret Service on a thread of its own once started, in
/// parallel with the web view's start, so the page's first reads of its stored session need no
/// keyring round trip on the main thread. Each secret is answered once and then wiped; a key the
/// read found no item for reads as missing until it is written; a write or delete of a key drops
/// what the read knows of it first; after `keep_for` everything is wiped and every read is live
/// again. Secrets are never logged.
class Prefetch {
 public:
  using Reader = hearthkit::Result<ServiceItems> (*)(const std::string&);

  Prefetch() = default;
  ~Prefetch();
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;

  /// Starts reading the service's items; later calls do nothing.
  void start(std::string service, std::chrono::milliseconds keep_for = kKeepFor,
             Reader reader = &read_service);

  /// What the read knows of the key, if it can answer: not when it was not started, is for
  /// another service, failed or hangs, has expired, or the key's secret was already taken, was
  /// changed since, or is one the read left to a live read. Waits for a read under way.
  std::optional<KnownSecret> take(const std::string& service, const std::string& key);

  /// Forgets what the read knows of the key: the keychain is about to change under it.
  void invalidate(const std::string& key);

  /// How many secrets it still holds, once the read is there (for tests).
  [[nodiscard]] std::size_t held();

  /// How long the read answers; then what the page never asked for is wiped.
  static constexpr std::chrono::milliseconds kKeepFor{20000};
  /// How long a caller waits for a read still under way before reading live instead.
  static constexpr std::chrono::milliseconds kWaitFor{3000};

 private:
  void run(Reader reader, std::chrono::milliseconds keep_for);
  // Waits for the read; false when it cannot answer (it is given up when it is late).
  bool usable(std::unique_lock<std::mutex>& lock);
  void wipe_locked();

  std::string service_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> values_;
  // Accounts that must not be answered as missing: found by the read, taken or changed since.
  std::set<std::string> accounts_;
  // Whether a key missing from `accounts_` surely has no item.
  bool complete_ = false;
  bool ready_ = false;
  bool failed_ = false;
  bool abandoned_ = false;
  bool expired_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace banterly::secrets
