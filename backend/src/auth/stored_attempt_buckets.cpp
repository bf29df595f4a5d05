/*
 * Stores attempt-limit buckets in the auth_attempt table, one keyed by account and one by address.
 * update reads both inside one write transaction, lets the caller's change adjust them, writes
 * back the ones present and commits. Every 256th update on this object also deletes buckets
 * untouched for an hour.
 */
#include "backend/auth/stored_attempt_buckets.hpp"

#include <array>
#include <string>

namespace banterly::auth {

namespace {
constexpr std::int64_t kForgetAfterMs = 3600 * 1000;
constexpr unsigned kPruneEvery = 256;
}  // namespace

void StoredAttemptBuckets::update(const std::string& account, const std::string& address,
                                  std::int64_t now_ms, const Change& change) {
  // The prefixes keep the two keys distinct even when the account and address texts are equal, so
  // the row-to-slot match below is unambiguous.
  const std::array<std::string, 2> keys = {"account:" + account, "address:" + address};
  auto lease = pool_.writer();
  auto& db = *lease;
  db::Transaction tx(db);
  // Locked until the commit, so a guess in another process waits for this one's charge.
  const bool postgres = db.dialect() == db::Dialect::Postgres;
  auto read = db.prepare(std::string("SELECT bucket, tokens, at_ms FROM auth_attempt WHERE bucket "
                                     "= ?1 OR bucket = ?2") +
                         (postgres ? " FOR UPDATE" : ""));
  read.bind_all({keys[0], keys[1]});
  std::array<std::optional<AttemptLimiter::Bucket>, 2> found;
  while (read.step()) {
    const auto key = read.text(0);
    found[key == keys[0] ? 0 : 1] =
        AttemptLimiter::Bucket{std::stod(read.text(1)), read.integer(2)};
  }
  change(found[0], found[1]);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A bucket that the change left empty is not written, and any existing row for it stays as it
    // was.
    if (!found[i]) continue;
    db.prepare(
          "INSERT INTO auth_attempt (bucket, tokens, at_ms) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (bucket) DO UPDATE SET tokens = excluded.tokens, at_ms = excluded.at_ms")
        .bind_all({keys[i], found[i]->tokens, found[i]->at_ms})
        .run();
  }
  if (++updates_ % kPruneEvery == 0) {
    db.prepare("DELETE FROM auth_attempt WHERE at_ms < ?1")
        .bind_all({now_ms - kForgetAfterMs})
        .run();
  }
  tx.commit();
}

}  // namespace banterly::auth
