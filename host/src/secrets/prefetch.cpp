#include "prefetch.hpp"

#include <cstring>

namespace banterly::secrets {
namespace {

// Overwrites a secret before its memory is released.
void wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace

void Prefetch::start(std::string service, std::chrono::milliseconds keep_for, Reader reader) {
  if (thread_.joinable()) return;
  service_ = std::move(service);
  thread_ = std::thread([this, reader, keep_for] { run(reader, keep_for); });
}

Prefetch::~Prefetch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Prefetch::run(Reader reader, std::chrono::milliseconds keep_for) {
  auto read = reader(service_);
  std::unique_lock lock(mutex_);
  if (read && !abandoned_ && !stopping_) values_ = std::move(*read);
  if (read) {
    for (auto& [account, value] : *read) wipe(value);
  }
  ready_ = true;
  changed_.notify_all();
  changed_.wait_for(lock, keep_for, [this] { return stopping_; });
  wipe_locked();
}

bool Prefetch::wait_ready(std::unique_lock<std::mutex>& lock) {
  if (!changed_.wait_for(lock, kWaitFor, [this] { return ready_; })) {
    // The read hangs (a stuck bus): answer live from now on and discard it when it comes.
    abandoned_ = true;
  }
  return ready_ && !abandoned_;
}

std::optional<std::string> Prefetch::take(const std::string& service, const std::string& key) {
  if (!thread_.joinable() || service != service_) return std::nullopt;
  std::unique_lock lock(mutex_);
  if (abandoned_ || !wait_ready(lock)) return std::nullopt;
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  std::optional<std::string> value(std::move(it->second));
  wipe(it->second);
  values_.erase(it);
  return value;
}

void Prefetch::invalidate(const std::string& key) {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  if (abandoned_) return;
  if (!ready_) {
    // Whatever the read finds for this key may be older than the write: give the read up.
    abandoned_ = true;
    return;
  }
  if (const auto it = values_.find(key); it != values_.end()) {
    wipe(it->second);
    values_.erase(it);
  }
}

std::size_t Prefetch::held() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable() || !wait_ready(lock)) return 0;
  return values_.size();
}

void Prefetch::wipe_locked() {
  for (auto& [account, value] : values_) wipe(value);
  values_.clear();
}

}  // namespace banterly::secrets
