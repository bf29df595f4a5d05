#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/commands.hpp"
#include "hearthkit/context.hpp"
#include "hearthkit/result.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// Geometry and flags of a window, as the window-state service remembers them.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

/// A point or size in physical pixels.
struct Point {
  int x = 0;
  int y = 0;
};
struct Size {
  int width = 0;
  int height = 0;
};

/// One display as the window service reports it.
struct MonitorInfo {
  std::string name;
  Point position;
  Size size;
  double scale_factor = 1.0;
  bool primary = false;
};

/// What the page may read about a window.
struct WindowInfo {
  Point inner_position;
  Point outer_position;
  Size inner_size;
  Size outer_size;
  double scale_factor = 1.0;
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;
  bool always_on_top = false;
  std::string title;
  std::string theme;  ///< "light" or "dark"
};

/// A window the shell created. Requests are carried out on the main thread; failures are ignored.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  [[nodiscard]] virtual const std::string& label() const = 0;
  virtual void unminimize() = 0;
  virtual void show() = 0;
  virtual void set_focus() = 0;
  [[nodiscard]] virtual WindowGeometry geometry() const = 0;
  virtual void apply_geometry(const WindowGeometry& geometry) = 0;
  /// Runs a script in the window's page (used to deliver events).
  virtual void evaluate(const std::string& script) = 0;
  /// Calls back whenever the window's geometry or state changes.
  virtual void on_state_changed(std::function<void()> callback) = 0;
  /// Everything the page may read about the window.
  [[nodiscard]] virtual WindowInfo info() const { return {}; }
  /// Maximises the window, or restores it when it is maximised.
  virtual void toggle_maximize() {}
  /// Opens or closes the web view's developer tools.
  virtual Status toggle_devtools() { return Error{"the developer tools are not available"}; }
  /// The displays, in the platform's order.
  [[nodiscard]] virtual std::vector<MonitorInfo> monitors() const { return {}; }
  /// The display that holds most of the window, if known.
  [[nodiscard]] virtual std::optional<MonitorInfo> current_monitor() const { return {}; }
  /// The pointer's position on the screen, if the platform tells it.
  [[nodiscard]] virtual std::optional<Point> cursor_position() const { return {}; }
};

using EventListener = std::function<void(const std::string& payload_json)>;

/// The running application as callbacks and services see it.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  [[nodiscard]] virtual const Context& context() const = 0;
  /// The window with this label, or nullptr once it is closed.
  virtual WindowHandle* window(std::string_view label) = 0;
  virtual std::vector<WindowHandle*> windows() = 0;
  /// Sends an event to every window's page and to host listeners.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  /// Adds a host-side listener of an event.
  virtual void listen(std::string_view event, EventListener listener) = 0;
  /// A registered service by name, or nullptr.
  virtual Service* service(std::string_view name) = 0;
  /// Ends the event loop.
  virtual void exit(int status) = 0;

  template <class T>
  T* service_as(std::string_view name) {
    return dynamic_cast<T*>(service(name));
  }
};

}  // namespace hearthkit
