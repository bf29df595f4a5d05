#pragma once

#include "hearthkit/app.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// The position and size records the page receives.
Json to_json(const Point& point);
Json to_json(const Size& size);
Json to_json(const MonitorInfo& monitor);

/// The window service: reads of a window's geometry, state and displays, and toggling its
/// maximisation. The window is named by the optional "label" argument, else the caller's window.
class WindowService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "window"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
};

/// The web-view service: lists the web views (one per window) and reads their placement.
class WebviewService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "webview"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
};

}  // namespace hearthkit
