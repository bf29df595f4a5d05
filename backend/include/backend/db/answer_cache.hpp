#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/db/store.hpp"

namespace banterly::db {

/// Page reads of `message` kept between requests, shared by every reader, with a bound on the
/// bytes they hold (least recently used go first). Each answer is kept under the write
/// generation (see WriteGeneration) of the snapshot it was built from; the cache holds answers of
/// one generation only, and a newer generation drops them all. It keeps no access rights: the
/// caller checks the reader's right to the rows before every lookup, and keys only answers that
/// do not depend on who reads them.
class AnswerCache {
 public:
  /// How often the cache answered (for tests and measurements).
  struct Stats {
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t stored = 0;
  };

  explicit AnswerCache(std::size_t max_bytes = kDefaultBytes) : max_bytes_(max_bytes) {}

  /// The answer kept for `key` at `generation`, or null.
  std::shared_ptr<const MessageRows> find(const std::string& key, std::uint64_t generation);
  /// Keeps `rows` for `key`, built from a snapshot at `generation` (still current: the caller
  /// checked after building).
  void store(const std::string& key, std::uint64_t generation, MessageRows rows);

  [[nodiscard]] Stats stats() const;
  /// Bytes the kept answers hold (keys and texts).
  [[nodiscard]] std::size_t bytes() const;

  /// A few megabytes: a few hundred pages of 50 messages.
  static constexpr std::size_t kDefaultBytes = 4u << 20;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const MessageRows> rows;
    std::size_t bytes = 0;
  };
  using Order = std::list<Entry>;

  /// Drops everything kept when `generation` is newer than what is kept. Holds mutex_.
  void enter_generation(std::uint64_t generation);
  void evict_to(std::size_t max_bytes);

  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  Order order_;  ///< most recently used first
  std::unordered_map<std::string_view, Order::iterator> index_;
  std::size_t bytes_ = 0;
  Stats stats_;
};

}  // namespace banterly::db
