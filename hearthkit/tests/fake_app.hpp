#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hearthkit/app.hpp"

namespace hearthkit::testing {

/// A window that only remembers the geometry it was given.
class FakeWindow final : public WindowHandle {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  [[nodiscard]] const std::string& label() const override { return label_; }
  void unminimize() override {}
  void show() override {}
  void set_focus() override {}
  [[nodiscard]] WindowGeometry geometry() const override { return geometry_; }
  void apply_geometry(const WindowGeometry& geometry) override { geometry_ = geometry; }
  void evaluate(const std::string&) override {}
  void on_state_changed(std::function<void()> callback) override {
    listeners_.push_back(std::move(callback));
  }
  /// Changes the geometry as the user would and tells the listeners.
  void change(const WindowGeometry& geometry) {
    geometry_ = geometry;
    for (auto& listener : listeners_) listener();
  }

 private:
  std::string label_;
  WindowGeometry geometry_{0, 0, 1200, 800};
  std::vector<std::function<void()>> listeners_;
};

/// An application handle with a given context and windows; records emitted events.
class FakeApp final : public AppHandle {
 public:
  [[nodiscard]] const Context& context() const override { return context_; }
  WindowHandle* window(std::string_view label) override {
    for (auto* w : windows_) {
      if (w->label() == label) return w;
    }
    return nullptr;
  }
  std::vector<WindowHandle*> windows() override { return windows_; }
  void emit(std::string_view event, const Json& payload) override {
    emitted.emplace_back(std::string(event), payload);
  }
  void listen(std::string_view, EventListener) override {}
  Service* service(std::string_view) override { return nullptr; }
  void exit(int status) override { exit_status = status; }

  Context context_;
  std::vector<WindowHandle*> windows_;
  std::vector<std::pair<std::string, Json>> emitted;
  std::optional<int> exit_status;
};

/// Runs one operation of a service and returns what it answered (synchronous services only).
inline std::optional<CommandResult> call(Service& service, AppHandle& app, std::string operation,
                                         Json args = Json::object()) {
  std::optional<CommandResult> answer;
  Invocation invocation{"plugin:" + std::string(service.name()) + "|" + operation, std::move(args),
                        Caller{"main", true}};
  Responder responder([&answer](CommandResult result) { answer = std::move(result); });
  if (!service.handle(operation, invocation, app, responder)) return std::nullopt;
  return answer;
}

}  // namespace hearthkit::testing
