/*
 * Stands in for the application handle in tests. Its context carries only the application
 * identifier, and window and service lookups yield nothing. emit records each event under a mutex
 * and wakes waiters, so a test can block until a background thread has emitted.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hearthkit/app.hpp"

namespace banterly::testing {

/// An application handle without windows that records emitted events from any thread.
class FakeApp final : public hearthkit::AppHandle {
 public:
  // secrets::entry needs a non-empty identifier; it matches the service the keychain tests search
  // for.
  FakeApp() { context_.manifest.identity.identifier = "co.lumenfold.banterly"; }

  [[nodiscard]] const hearthkit::Context& context() const override { return context_; }
  hearthkit::WindowHandle* window(std::string_view) override { return nullptr; }
  std::vector<hearthkit::WindowHandle*> windows() override { return {}; }
  void emit(std::string_view event, const hearthkit::Json& payload) override {
    {
      std::lock_guard lock(mutex_);
      // The event and payload are stored as owned copies, so they outlive the caller's views.
      emitted_.emplace_back(std::string(event), payload);
    }
    changed_.notify_all();
  }
  void listen(std::string_view, hearthkit::EventListener) override {}
  hearthkit::Service* service(std::string_view) override { return nullptr; }
  void exit(int) override {}

  /// Waits until `count` events were emitted (or a generous limit passes) and returns them.
  std::vector<std::pair<std::string, hearthkit::Json>> wait_for_events(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Waits at most 20 seconds; on timeout it returns what arrived, so the caller's size check
    // fails instead of hanging.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return emitted_.size() >= count; });
    return emitted_;
  }

 private:
  hearthkit::Context context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, hearthkit::Json>> emitted_;
};

}  // namespace banterly::testing
