/*
 * Reads a service's secrets once on a background thread, then serves them from memory to callers
 * on other threads, all under one mutex and condition variable. start launches run. run stores the
 * result, sets ready_ and signals, waits up to keep_for, then expires and wipes. take and held
 * wait in usable for ready_ and give the read up when it is late; invalidate clears a key, or
 * gives up a pending read, before a write. The destructor sets stopping_ and joins, which ends the
 * keep window early.
 */
#include "prefetch.hpp"

#include <cstring>

namespace banterly::secrets {
namespace {

// Overwrites a secret before its memory is released.
void wipe(std::string& text) {
  // explicit_bzero is not optimized away the way a plain memset before release can be.
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace

void Prefetch::start(std::string service, std::chrono::milliseconds keep_for, Reader reader) {
  // A joinable thread means start already ran; later calls keep the first service.
  if (thread_.joinable()) return;
  service_ = std::move(service);
  // The lambda captures this, so the object must outlive the thread; the destructor joins it.
  thread_ = std::thread([this, reader, keep_for] { run(reader, keep_for); });
}

Prefetch::~Prefetch() {
  {
    // Setting stopping_ under the lock lets run's wait predicate see it; the notify then wakes run
    // early.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Prefetch::run(Reader reader, std::chrono::milliseconds keep_for) {
  // The read runs without the lock held, so take and invalidate can act while it is under way.
  auto read = reader(service_);
  std::unique_lock lock(mutex_);
  // A result that arrives after the read was given up, or during destruction, is not kept.
  if (read && !abandoned_ && !stopping_) {
    values_ = std::move(read->values);
    accounts_ = std::move(read->accounts);
    complete_ = read->complete;
  }
  // Wipes whatever was not moved into values_, and all of it when the result was discarded.
  if (read) {
    for (auto& [account, value] : read->values) wipe(value);
  }
  failed_ = !read;
  ready_ = true;
  changed_.notify_all();
  // Holds the values for keep_for; the wait releases the lock meanwhile.
  changed_.wait_for(lock, keep_for, [this] { return stopping_; });
  expired_ = true;
  wipe_locked();
}

bool Prefetch::usable(std::unique_lock<std::mutex>& lock) {
  if (!thread_.joinable() || abandoned_) return false;
  // Waits at most kWaitFor (3000 ms) for ready_.
  if (!changed_.wait_for(lock, kWaitFor, [this] { return ready_; })) {
    // The read hangs (a stuck bus): read live from now on and discard it when it comes.
    abandoned_ = true;
    return false;
  }
  return !failed_ && !expired_;
}

std::optional<KnownSecret> Prefetch::take(const std::string& service, const std::string& key) {
  if (service != service_) return std::nullopt;
  std::unique_lock lock(mutex_);
  if (!usable(lock)) return std::nullopt;
  // The secret is moved out and its entry erased, so the same key can be answered only once.
  if (const auto it = values_.find(key); it != values_.end()) {
    KnownSecret value(std::move(it->second));
    wipe(it->second);
    values_.erase(it);
    return value;
  }
  // nullopt here means "read live": without complete_, absence proves nothing, and a key in
  // accounts_ had an item or was changed.
  if (!complete_ || accounts_.contains(key)) return std::nullopt;
  return KnownSecret{};
}

void Prefetch::invalidate(const std::string& key) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable() || abandoned_) return;
  if (!ready_) {
    // Whatever the read finds for this key may be older than the write: give the read up.
    abandoned_ = true;
    // Leaves take and held to refuse from now on, so the page reads live.
    return;
  }
  if (const auto it = values_.find(key); it != values_.end()) {
    wipe(it->second);
    values_.erase(it);
  }
  // After a write, the key must no longer read as missing.
  accounts_.insert(key);
}

std::size_t Prefetch::held() {
  std::unique_lock lock(mutex_);
  return usable(lock) ? values_.size() : 0;
}

void Prefetch::wipe_locked() {
  for (auto& [account, value] : values_) wipe(value);
  values_.clear();
  accounts_.clear();
}

}  // namespace banterly::secrets
