#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"
#include "hearthkit/idle_release.hpp"
#include "hearthkit/manifest.hpp"

namespace hearthkit::gtk {

/// The custom scheme the built-in content is served from.
inline constexpr const char* kContentScheme = "hearthkit";
inline constexpr const char* kContentOrigin = "hearthkit://localhost/";

/// A top-level window holding one web view that shows the built-in content.
class WebWindow final : public WindowHandle {
 public:
  using InvocationSink = std::function<void(Invocation, Responder)>;

  /// `origin` is where the content comes from: the built-in scheme, or the development server.
  WebWindow(GtkApplication* app, WebKitWebContext* context, const WindowDefinition& definition,
            std::string origin, const std::string& icon_png, InvocationSink sink,
            bool controlled_by_automation);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  [[nodiscard]] const std::string& label() const override { return label_; }
  void unminimize() override;
  void show() override;
  void set_focus() override;
  [[nodiscard]] WindowGeometry geometry() const override;
  void apply_geometry(const WindowGeometry& geometry) override;
  void evaluate(const std::string& script) override;
  void on_state_changed(std::function<void()> callback) override;
  [[nodiscard]] WindowInfo info() const override;
  void toggle_maximize() override;
  Status toggle_devtools() override;
  [[nodiscard]] std::vector<MonitorInfo> monitors() const override;
  [[nodiscard]] std::optional<MonitorInfo> current_monitor() const override;
  [[nodiscard]] std::optional<Point> cursor_position() const override;
  /// Calls back once the toplevel is destroyed; the object must not be used after that.
  void on_destroyed(std::function<void()> callback) { destroyed_ = std::move(callback); }

  /// Starts loading the window's content (which starts WebKit's processes).
  void load();
  /// Shows the window and the web view.
  void reveal();
  [[nodiscard]] GtkWindow* gtk_window() const { return window_; }
  [[nodiscard]] WebKitWebView* web_view() const { return web_view_; }
  /// Whether the view currently shows the application's own content rather than another page.
  [[nodiscard]] bool shows_builtin_content() const;

 private:
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_view_event(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEventFocus* event, gpointer self);
  static void on_release_replied(GObject* view, GAsyncResult* result, gpointer unused);
  void notify_state_changed();
  // Giving back the web process's unused memory: see IdleReleasePolicy.
  void schedule_release_check();
  void release_memory();

  IdleReleasePolicy release_policy_;
  guint release_timer_ = 0;

  std::string label_;
  std::string content_;
  std::string origin_;
  GtkWindow* window_ = nullptr;        // owned by GTK's toplevel list
  WebKitWebView* web_view_ = nullptr;  // owned by window_
  InvocationSink sink_;
  std::vector<std::function<void()>> state_listeners_;
  std::function<void()> destroyed_;
  GdkWindowState window_state_ = static_cast<GdkWindowState>(0);
};

}  // namespace hearthkit::gtk
