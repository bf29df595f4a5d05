#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace banterly::auth {

/// Limits password attempts per account and per client address, each with a bucket that holds
/// `burst` attempts and regains one every `refill_ms`. An attempt is charged before its password
/// is checked, so parallel guesses cannot slip past the limit; a right password gives both
/// charges back, so only wrong ones count. Thread-safe. The buckets live in this process, or,
/// when several backend processes serve one database, in that database (SharedBuckets), so that
/// guesses spread over the processes meet one limit.
class AttemptLimiter {
 public:
  struct Rule {
    double burst;
    std::int64_t refill_ms;
  };
  struct Bucket {
    double tokens;
    std::int64_t at_ms;
  };

  /// Buckets kept where every process sees them.
  class SharedBuckets {
   public:
    virtual ~SharedBuckets() = default;
    /// The buckets of one account and one address (absent ones as nullopt) and what to do with
    /// them; whatever `change` leaves in them is stored.
    using Change =
        std::function<void(std::optional<Bucket>& account, std::optional<Bucket>& address)>;
    /// Loads, changes and stores both buckets as one step that no other process interleaves.
    /// `now_ms` lets it forget buckets that are full again.
    virtual void update(const std::string& account, const std::string& address, std::int64_t now_ms,
                        const Change& change) = 0;
  };

  AttemptLimiter(Rule account, Rule address, std::unique_ptr<SharedBuckets> shared = nullptr)
      : account_rule_(account), address_rule_(address), shared_(std::move(shared)) {}

  /// Charges one attempt to both buckets; when either is empty nothing is charged and the
  /// answer is the whole seconds to wait before the next attempt may go through.
  std::optional<std::int64_t> charge(const std::string& account, const std::string& address,
                                     std::int64_t now_ms);

  /// Gives back the charge of an attempt whose password was right.
  void refund(const std::string& account, const std::string& address, std::int64_t now_ms);

 private:
  using Buckets = std::map<std::string, Bucket>;

  static Bucket& refill(Buckets& buckets, const std::string& key, const Rule& rule,
                        std::int64_t now_ms);
  static Bucket& refill(std::optional<Bucket>& bucket, const Rule& rule, std::int64_t now_ms);
  static void forget_full(Buckets& buckets, const Rule& rule, std::int64_t now_ms);
  /// Charges both buckets, or tells how many seconds to wait.
  std::optional<std::int64_t> charge(Bucket& account, Bucket& address) const;

  Rule account_rule_;
  Rule address_rule_;
  std::unique_ptr<SharedBuckets> shared_;
  std::mutex mutex_;
  Buckets accounts_;
  Buckets addresses_;
};

}  // namespace banterly::auth
