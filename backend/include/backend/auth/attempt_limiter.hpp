#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace banterly::auth {

/// Limits password attempts per account and per client address, each with a bucket that holds
/// `burst` attempts and regains one every `refill_ms`. An attempt is charged before its password
/// is checked, so parallel guesses cannot slip past the limit; a right password gives both
/// charges back, so only wrong ones count. Thread-safe.
class AttemptLimiter {
 public:
  struct Rule {
    double burst;
    std::int64_t refill_ms;
  };

  AttemptLimiter(Rule account, Rule address) : account_rule_(account), address_rule_(address) {}

  /// Charges one attempt to both buckets; when either is empty nothing is charged and the
  /// answer is the whole seconds to wait before the next attempt may go through.
  std::optional<std::int64_t> charge(const std::string& account, const std::string& address,
                                     std::int64_t now_ms);

  /// Gives back the charge of an attempt whose password was right.
  void refund(const std::string& account, const std::string& address, std::int64_t now_ms);

 private:
  struct Bucket {
    double tokens;
    std::int64_t at_ms;
  };
  using Buckets = std::map<std::string, Bucket>;

  static Bucket& refill(Buckets& buckets, const std::string& key, const Rule& rule,
                        std::int64_t now_ms);
  static void forget_full(Buckets& buckets, const Rule& rule, std::int64_t now_ms);

  Rule account_rule_;
  Rule address_rule_;
  std::mutex mutex_;
  Buckets accounts_;
  Buckets addresses_;
};

}  // namespace banterly::auth
