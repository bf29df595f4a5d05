#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// The desktop's launcher entry of the application.
class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  /// Shows a count on the launcher entry, or clears it with nullopt; failures are ignored.
  virtual void set_count(std::optional<std::int64_t> count) = 0;
};

/// The shell's window service; here, the launcher badge of the current window.
class WindowService final : public Service {
 public:
  explicit WindowService(std::unique_ptr<LauncherBadge> badge) : badge_(std::move(badge)) {}

  [[nodiscard]] std::string_view name() const override { return "window"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

 private:
  std::unique_ptr<LauncherBadge> badge_;
};

}  // namespace hearthkit
