#pragma once

#include <atomic>

#include "backend/auth/attempt_limiter.hpp"
#include "backend/db/pool.hpp"

namespace banterly::auth {

/// Password-attempt buckets in the database (`auth_attempt`), so that every backend process
/// serving it charges the same ones. Each update is one write transaction that locks the rows it
/// reads; buckets untouched for an hour (full again by then) are removed now and then.
class StoredAttemptBuckets final : public AttemptLimiter::SharedBuckets {
 public:
  explicit StoredAttemptBuckets(db::Pool& pool) : pool_(pool) {}

  void update(const std::string& account, const std::string& address, std::int64_t now_ms,
              const Change& change) override;

 private:
  db::Pool& pool_;
  std::atomic<unsigned> updates_{0};
};

}  // namespace banterly::auth
