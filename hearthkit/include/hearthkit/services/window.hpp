#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "hearthkit/app.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// The position and size records the page receives.
Json to_json(const Point& point);
Json to_json(const Size& size);
Json to_json(const MonitorInfo& monitor);

/// The desktop's launcher entry of the application.
class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  /// Shows a count on the launcher entry, or clears it with nullopt; failures are ignored.
  virtual void set_count(std::optional<std::int64_t> count) = 0;
};

/// The window service: reads of a window's geometry, state and displays, toggling its
/// maximisation, and the launcher badge. The window is named by the optional "label" argument,
/// else the caller's window.
class WindowService final : public Service {
 public:
  explicit WindowService(std::unique_ptr<LauncherBadge> badge = nullptr)
      : badge_(std::move(badge)) {}

  [[nodiscard]] std::string_view name() const override { return "window"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

 private:
  void set_badge_count(const Invocation& invocation, const Responder& responder);

  std::unique_ptr<LauncherBadge> badge_;
};

/// The web-view service: lists the web views (one per window) and reads their placement.
class WebviewService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "webview"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
};

}  // namespace hearthkit
