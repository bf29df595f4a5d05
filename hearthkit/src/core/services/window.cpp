/*
 * Answers window and web view commands from the page. handle runs on an operation name and returns
 * false, without answering, for names it does not know. Every true return has resolved or rejected
 * the responder once. A few operations need no window. The rest find their target through
 * target_window, which uses the label argument or the caller's own window, and then read info,
 * monitors or the cursor, or toggle maximize. Plain info reads go through a table keyed by
 * operation name, and the to_json overloads shape points, sizes and monitors for the reply.
 */
#include "hearthkit/services/window.hpp"

#include <functional>
#include <map>

namespace hearthkit {
namespace {

// The window an operation addresses, or the error to answer.
Result<WindowHandle*> target_window(const Invocation& invocation, AppHandle& app) {
  // An error from reading the argument is passed on. When the label is absent, the calling
  // window's label is used.
  auto label = optional_string_argument(invocation, "label");
  if (!label) return label.error();
  const std::string name = label->value_or(invocation.caller.window);
  WindowHandle* window = app.window(name);
  if (window == nullptr) return Error{"window not found: " + name};
  return window;
}

using InfoRead = std::function<Json(const WindowInfo&)>;

// Built once on first use. handle treats any key here as a known operation, so adding a read needs
// only a new entry.
const std::map<std::string_view, InfoRead>& info_reads() {
  static const std::map<std::string_view, InfoRead> reads{
      {"inner_position", [](const WindowInfo& i) { return to_json(i.inner_position); }},
      {"outer_position", [](const WindowInfo& i) { return to_json(i.outer_position); }},
      {"inner_size", [](const WindowInfo& i) { return to_json(i.inner_size); }},
      {"outer_size", [](const WindowInfo& i) { return to_json(i.outer_size); }},
      {"scale_factor", [](const WindowInfo& i) { return Json(i.scale_factor); }},
      {"is_fullscreen", [](const WindowInfo& i) { return Json(i.fullscreen); }},
      {"is_minimized", [](const WindowInfo& i) { return Json(i.minimized); }},
      {"is_maximized", [](const WindowInfo& i) { return Json(i.maximized); }},
      {"is_focused", [](const WindowInfo& i) { return Json(i.focused); }},
      {"is_decorated", [](const WindowInfo& i) { return Json(i.decorated); }},
      {"is_resizable", [](const WindowInfo& i) { return Json(i.resizable); }},
      {"is_maximizable", [](const WindowInfo& i) { return Json(i.maximizable); }},
      {"is_minimizable", [](const WindowInfo& i) { return Json(i.minimizable); }},
      {"is_closable", [](const WindowInfo& i) { return Json(i.closable); }},
      {"is_visible", [](const WindowInfo& i) { return Json(i.visible); }},
      {"is_enabled", [](const WindowInfo& i) { return Json(i.enabled); }},
      {"is_always_on_top", [](const WindowInfo& i) { return Json(i.always_on_top); }},
      {"title", [](const WindowInfo& i) { return Json(i.title); }},
      {"theme",
       [](const WindowInfo& i) { return i.theme.empty() ? Json(nullptr) : Json(i.theme); }},
  };
  return reads;
}

// No monitors gives an empty array, not null.
Json monitors_json(const std::vector<MonitorInfo>& monitors) {
  Json list = Json::array();
  for (const auto& monitor : monitors) list.push_back(to_json(monitor));
  return list;
}

}  // namespace

Json to_json(const Point& point) { return {{"x", point.x}, {"y", point.y}}; }

Json to_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }

Json to_json(const MonitorInfo& monitor) {
  return {{"name", monitor.name},
          {"position", to_json(monitor.position)},
          {"size", to_json(monitor.size)},
          {"scale_factor", monitor.scale_factor}};
}

// Absent, null and 0 all clear the badge, while a positive count such as 5 is shown. Negative or
// non-integer values are rejected, and so is any call when no badge is available.
void WindowService::set_badge_count(const Invocation& invocation, const Responder& responder) {
  if (!badge_) {
    responder.reject("this desktop has no launcher badge");
    return;
  }
  const auto it = invocation.args.find("value");
  if (it == invocation.args.end() || it->is_null()) {
    badge_->set_count(std::nullopt);
  } else if (it->is_number_integer() && it->get<long long>() >= 0) {
    const auto count = it->get<std::int64_t>();
    badge_->set_count(count > 0 ? std::optional(count) : std::nullopt);
  } else {
    responder.reject("invalid args `value` for command `" + invocation.name +
                     "`: expected a whole number of at least 0, or null");
    return;
  }
  responder.resolve(nullptr);
}

bool WindowService::handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
                           const Responder& responder) {
  // These branches come before the window lookup because they do not address a window.
  if (operation == "set_badge_count") {
    set_badge_count(invocation, responder);
    return true;
  }
  if (operation == "list") {
    Json labels = Json::array();
    for (WindowHandle* window : app.windows()) labels.push_back(window->label());
    responder.resolve(std::move(labels));
    return true;
  }
  // Known names are rejected explicitly rather than returning false, so the caller gets an answer.
  if (operation == "activity_name" || operation == "scene_identifier") {
    responder.reject("window." + std::string(operation) + " is not available on this platform");
    return true;
  }
  const auto read = info_reads().find(operation);
  // This list must name every branch below the lookup. A branch added further down but not here
  // would never run, because handle would return false first.
  const bool known = read != info_reads().end() || operation == "current_monitor" ||
                     operation == "primary_monitor" || operation == "available_monitors" ||
                     operation == "monitor_from_point" || operation == "cursor_position" ||
                     operation == "internal_toggle_maximize";
  if (!known) return false;

  auto window = target_window(invocation, app);
  if (!window) {
    responder.reject(window.error().message);
    return true;
  }
  // target_window returns a window only when it found one, so the pointer is not null here.
  WindowHandle& w = **window;
  if (read != info_reads().end()) {
    responder.resolve(read->second(w.info()));
  } else if (operation == "internal_toggle_maximize") {
    w.toggle_maximize();
    responder.resolve(nullptr);
  } else if (operation == "current_monitor") {
    const auto monitor = w.current_monitor();
    responder.resolve(monitor ? to_json(*monitor) : Json(nullptr));
  } else if (operation == "available_monitors") {
    responder.resolve(monitors_json(w.monitors()));
  } else if (operation == "primary_monitor") {
    Json primary = nullptr;
    for (const auto& monitor : w.monitors()) {
      // With several monitors marked primary, the last one wins; with none, the answer is null.
      if (monitor.primary) primary = to_json(monitor);
    }
    responder.resolve(std::move(primary));
  } else if (operation == "cursor_position") {
    const auto position = w.cursor_position();
    if (position) {
      responder.resolve(to_json(*position));
    } else {
      responder.reject("the cursor position is not available");
    }
  } else {  // monitor_from_point
    auto x = number_argument(invocation, "x");
    auto y = number_argument(invocation, "y");
    if (!x || !y) {
      // When both arguments fail, only the error for x is reported.
      responder.reject((!x ? x.error() : y.error()).message);
      return true;
    }
    Json found = nullptr;
    for (const auto& m : w.monitors()) {
      // Bounds are half-open: a monitor at x 0 with width 1920 holds 0 through 1919, and 1920
      // belongs to its neighbour. The first match wins.
      if (*x >= m.position.x && *x < m.position.x + m.size.width && *y >= m.position.y &&
          *y < m.position.y + m.size.height) {
        found = to_json(m);
        break;
      }
    }
    responder.resolve(std::move(found));
  }
  return true;
}

// Each window is reported as one web view whose label and window label are both the window's
// label.
bool WebviewService::handle(std::string_view operation, const Invocation& invocation,
                            AppHandle& app, const Responder& responder) {
  if (operation == "list") {
    Json views = Json::array();
    for (WindowHandle* window : app.windows()) {
      views.push_back({{"label", window->label()}, {"window_label", window->label()}});
    }
    responder.resolve(std::move(views));
    return true;
  }
  // Unknown names return false before any lookup, so a missing window never blocks another
  // service.
  if (operation != "position" && operation != "size" && operation != "internal_toggle_devtools") {
    return false;
  }
  auto window = target_window(invocation, app);
  if (!window) {
    responder.reject(window.error().message);
    return true;
  }
  if (operation == "position") {
    // The web view fills its window, so it sits at the window's content origin.
    responder.resolve(to_json(Point{}));
  } else if (operation == "size") {
    // The web view size is the window's inner size.
    responder.resolve(to_json((*window)->info().inner_size));
  } else if (auto status = (*window)->toggle_devtools(); status) {
    responder.resolve(nullptr);
  } else {
    responder.reject(status.error().message);
  }
  return true;
}

}  // namespace hearthkit
