/*
 * Keeps recent query answers in memory, bounded by an estimated byte total and tied to a
 * generation number. When find or store sees a newer generation, the cache empties, so answers
 * from an earlier generation are never served. order_ holds the entries from most to least
 * recently used, index_ points into it, and the least recently used go first.
 */
#include "backend/db/answer_cache.hpp"

namespace banterly::db {

std::shared_ptr<const MessageRows> AnswerCache::find(const std::string& key,
                                                     std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  enter_generation(generation);
  auto it = generation == generation_ ? index_.find(key) : index_.end();
  if (it == index_.end()) {
    ++stats_.misses;
    return nullptr;
  }
  order_.splice(order_.begin(), order_, it->second);
  ++stats_.hits;
  return it->second->rows;
}

void AnswerCache::store(const std::string& key, std::uint64_t generation, MessageRows rows) {
  // The size is an estimate: the key counted twice, plus the text, the row array, the entry and a
  // fixed 64 bytes.
  const std::size_t bytes = key.size() * 2 + rows.text.size() +
                            rows.rows.size() * sizeof(rows.rows[0]) + sizeof(Entry) + 64;
  if (bytes > max_bytes_) return;
  auto kept = std::make_shared<const MessageRows>(std::move(rows));
  std::lock_guard lock(mutex_);
  enter_generation(generation);
  // An answer of an older generation than what is kept was overtaken by a write: not kept.
  if (generation != generation_ || index_.contains(key)) return;
  // This makes room for the new entry: with max_bytes_ 1000 and an entry of 300, older entries go
  // until at most 700 remain. The size check above keeps this subtraction from going below zero.
  evict_to(max_bytes_ - bytes);
  order_.push_front(Entry{key, std::move(kept), bytes});
  index_.emplace(order_.front().key, order_.begin());
  bytes_ += bytes;
  ++stats_.stored;
}

AnswerCache::Stats AnswerCache::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::size_t AnswerCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

void AnswerCache::enter_generation(std::uint64_t generation) {
  if (generation <= generation_) return;
  generation_ = generation;
  evict_to(0);
}

void AnswerCache::evict_to(std::size_t max_bytes) {
  while (bytes_ > max_bytes && !order_.empty()) {
    index_.erase(order_.back().key);
    bytes_ -= order_.back().bytes;
    order_.pop_back();
  }
}

}  // namespace banterly::db
