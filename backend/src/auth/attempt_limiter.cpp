#include "backend/auth/attempt_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace banterly::auth {

namespace {
// Buckets that are full again say nothing; past this many they are forgotten.
constexpr std::size_t kMaxRemembered = 10000;
}  // namespace

AttemptLimiter::Bucket& AttemptLimiter::refill(Buckets& buckets, const std::string& key,
                                               const Rule& rule, std::int64_t now_ms) {
  auto [it, added] = buckets.try_emplace(key, Bucket{rule.burst, now_ms});
  auto& b = it->second;
  if (!added && now_ms > b.at_ms) {
    b.tokens = std::min(rule.burst, b.tokens + static_cast<double>(now_ms - b.at_ms) /
                                                   static_cast<double>(rule.refill_ms));
    b.at_ms = now_ms;
  }
  return b;
}

void AttemptLimiter::forget_full(Buckets& buckets, const Rule& rule, std::int64_t now_ms) {
  if (buckets.size() <= kMaxRemembered) return;
  std::erase_if(buckets, [&](const auto& entry) {
    const auto& b = entry.second;
    return b.tokens + static_cast<double>(now_ms - b.at_ms) / static_cast<double>(rule.refill_ms) >=
           rule.burst;
  });
}

std::optional<std::int64_t> AttemptLimiter::charge(const std::string& account,
                                                   const std::string& address,
                                                   std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  forget_full(accounts_, account_rule_, now_ms);
  forget_full(addresses_, address_rule_, now_ms);
  auto& a = refill(accounts_, account, account_rule_, now_ms);
  auto& b = refill(addresses_, address, address_rule_, now_ms);
  if (a.tokens >= 1 && b.tokens >= 1) {
    a.tokens -= 1;
    b.tokens -= 1;
    return std::nullopt;
  }
  auto wait_ms = [](const Bucket& bucket, const Rule& rule) {
    return bucket.tokens >= 1 ? 0.0 : (1 - bucket.tokens) * static_cast<double>(rule.refill_ms);
  };
  const double ms = std::max(wait_ms(a, account_rule_), wait_ms(b, address_rule_));
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(ms / 1000)));
}

void AttemptLimiter::refund(const std::string& account, const std::string& address,
                            std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  for (auto [buckets, key, rule] : {std::tuple{&accounts_, &account, &account_rule_},
                                    std::tuple{&addresses_, &address, &address_rule_}}) {
    auto& bucket = refill(*buckets, *key, *rule, now_ms);
    bucket.tokens = std::min(rule->burst, bucket.tokens + 1);
  }
}

}  // namespace banterly::auth
