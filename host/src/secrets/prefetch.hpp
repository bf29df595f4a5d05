#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hearthkit/result.hpp"
#include "keychain.hpp"

namespace banterly::secrets {

/// Reads the service's items from the Secret Service on a thread of its own once started, in
/// parallel with the web view's start, so the page's first reads of its stored session
/// need no keyring round trip on the main thread. Each value is answered once and then wiped;
/// a write or delete of a key drops its value first; whatever the page has not asked for within
/// `keep_for` is wiped too. Values are never logged.
class Prefetch {
 public:
  using Reader = hearthkit::Result<std::map<std::string, std::string>> (*)(const std::string&);

  Prefetch() = default;
  ~Prefetch();
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;

  /// Starts reading the service's items; later calls do nothing.
  void start(std::string service, std::chrono::milliseconds keep_for = kKeepFor,
             Reader reader = &read_service);

  /// The key's prefetched secret, at most once; nullopt when the read is not there (not
  /// started, another service, a key it did not find, a value already taken or dropped, a
  /// failed or slow read). Waits for a read still under way.
  std::optional<std::string> take(const std::string& service, const std::string& key);

  /// Drops the key's value: the keychain is about to change under it.
  void invalidate(const std::string& key);

  /// How many values it still holds, once the read is there (for tests).
  [[nodiscard]] std::size_t held();

  /// How long values the page never asks for are kept.
  static constexpr std::chrono::milliseconds kKeepFor{20000};
  /// How long a caller waits for a read still under way before reading live instead.
  static constexpr std::chrono::milliseconds kWaitFor{3000};

 private:
  void run(Reader reader, std::chrono::milliseconds keep_for);
  // Waits for the read; false when it is not there in time (it is then given up).
  bool wait_ready(std::unique_lock<std::mutex>& lock);
  void wipe_locked();

  std::string service_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> values_;
  bool ready_ = false;
  bool abandoned_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace banterly::secrets
