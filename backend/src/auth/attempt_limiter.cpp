#include "backend/auth/attempt_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace banterly::auth {

namespace {
// Buckets that are full again say nothing; past this many they are forgotten.
constexpr std::size_t kMaxRemembered = 10000;
}  // namespace

AttemptLimiter::Bucket& AttemptLimiter::refill(std::optional<Bucket>& bucket, const Rule& rule,
                                               std::int64_t now_ms) {
  if (!bucket) {
    bucket = Bucket{rule.burst, now_ms};
  } else if (now_ms > bucket->at_ms) {
    bucket->tokens =
        std::min(rule.burst, bucket->tokens + static_cast<double>(now_ms - bucket->at_ms) /
                                                  static_cast<double>(rule.refill_ms));
    bucket->at_ms = now_ms;
  }
  return *bucket;
}

AttemptLimiter::Bucket& AttemptLimiter::refill(Buckets& buckets, const std::string& key,
                                               const Rule& rule, std::int64_t now_ms) {
  auto it = buckets.find(key);
  std::optional<Bucket> b;
  if (it != buckets.end()) b = it->second;
  refill(b, rule, now_ms);
  return buckets.insert_or_assign(key, *b).first->second;
}

void AttemptLimiter::forget_full(Buckets& buckets, const Rule& rule, std::int64_t now_ms) {
  if (buckets.size() <= kMaxRemembered) return;
  std::erase_if(buckets, [&](const auto& entry) {
    const auto& b = entry.second;
    return b.tokens + static_cast<double>(now_ms - b.at_ms) / static_cast<double>(rule.refill_ms) >=
           rule.burst;
  });
}

std::optional<std::int64_t> AttemptLimiter::charge(Bucket& a, Bucket& b) const {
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

std::optional<std::int64_t> AttemptLimiter::charge(const std::string& account,
                                                   const std::string& address,
                                                   std::int64_t now_ms) {
  if (shared_) {
    std::optional<std::int64_t> wait;
    shared_->update(
        account, address, now_ms, [&](std::optional<Bucket>& a, std::optional<Bucket>& b) {
          wait = charge(refill(a, account_rule_, now_ms), refill(b, address_rule_, now_ms));
        });
    return wait;
  }
  std::lock_guard lock(mutex_);
  forget_full(accounts_, account_rule_, now_ms);
  forget_full(addresses_, address_rule_, now_ms);
  auto& a = refill(accounts_, account, account_rule_, now_ms);
  auto& b = refill(addresses_, address, address_rule_, now_ms);
  return charge(a, b);
}

void AttemptLimiter::refund(const std::string& account, const std::string& address,
                            std::int64_t now_ms) {
  auto give_back = [&](Bucket& bucket, const Rule& rule) {
    bucket.tokens = std::min(rule.burst, bucket.tokens + 1);
  };
  if (shared_) {
    shared_->update(account, address, now_ms,
                    [&](std::optional<Bucket>& a, std::optional<Bucket>& b) {
                      give_back(refill(a, account_rule_, now_ms), account_rule_);
                      give_back(refill(b, address_rule_, now_ms), address_rule_);
                    });
    return;
  }
  std::lock_guard lock(mutex_);
  give_back(refill(accounts_, account, account_rule_, now_ms), account_rule_);
  give_back(refill(addresses_, address, address_rule_, now_ms), address_rule_);
}

}  // namespace banterly::auth
