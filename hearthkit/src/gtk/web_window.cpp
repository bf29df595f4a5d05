/*
 * Wraps one GTK toplevel holding one WebKit web view, and ties the page, the shell and the
 * web-process extension together. The constructor sets up the window, injects the shell's scripts
 * at document start and registers a "hearthkit" script-message handler with reply; each page
 * message is parsed as JSON {cmd, args} and handed to the sink with a Responder that keeps the
 * reply and JS context alive until it answers. Window and input events feed both the state
 * listeners and IdleReleasePolicy, whose verdicts send kReleaseMemoryMessage to the extension
 * through at most one pending one-shot timer. on_destroy tears down handlers, the timer and both
 * pointers before firing the destroyed callback, after which the object must not be used.
 */
#include "web_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>

#include "gobject_ptr.hpp"
#include "hearthkit/injected_scripts.hpp"
#include "web_extension_protocol.hpp"

namespace hearthkit::gtk {
namespace {

// Returns a new reference the caller owns, or nullptr for an empty string or bytes the loader
// cannot decode; close runs only after a successful write because of the short-circuit.
GdkPixbuf* pixbuf_from_png(const std::string& png) {
  if (png.empty()) return nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                               png.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error)) {
    // The error is adopted only so it gets freed; the caller just sees nullptr and the window
    // keeps its default icon.
    GErrorPtr owned(error);
    return nullptr;
  }
  // The pixbuf belongs to the loader, which is released on return, so a reference is taken before
  // handing it out.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

// A successful result goes back to the page as its JSON text in a JS string, so the page has to
// parse it; a failure goes back as an error message only.
void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const CommandResult& result) {
  if (result.ok()) {
    GObjectPtr<JSCValue> value(jsc_value_new_string(context, result.value().dump().c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
  } else {
    webkit_script_message_reply_return_error_message(reply, result.error().message.c_str());
  }
}

}  // namespace

WebWindow::WebWindow(GtkApplication* app, WebKitWebContext* context,
                     const WindowDefinition& definition, std::string origin,
                     const std::string& icon_png, InvocationSink sink,
                     bool controlled_by_automation)
    : label_(definition.label),
      content_(definition.content),
      origin_(std::move(origin)),
      sink_(std::move(sink)) {
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, definition.title.c_str());
  gtk_window_set_default_size(window_, definition.width, definition.height);
  gtk_window_set_resizable(window_, definition.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window_, definition.decorations ? TRUE : FALSE);
  // Hints are set only when at least one minimum is given; the missing one becomes 0, so min_width
  // 400 with no min_height yields a 400 by 0 minimum.
  if (definition.min_width || definition.min_height) {
    GdkGeometry hints{};
    hints.min_width = definition.min_width.value_or(0);
    hints.min_height = definition.min_height.value_or(0);
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (GObjectPtr<GdkPixbuf> icon(pixbuf_from_png(icon_png)); icon) {
    gtk_window_set_icon(window_, icon.get());
  }

  GObjectPtr<WebKitUserContentManager> content_manager(webkit_user_content_manager_new());
  // Each script runs in the top frame before the page's own scripts; the manager keeps the script,
  // so the local reference is dropped right away.
  for (const auto& script : injected_scripts()) {
    WebKitUserScript* raw =
        webkit_user_script_new(script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager.get(), raw);
    webkit_user_script_unref(raw);
  }
  // The "::hearthkit" detail on the signal below limits on_script_message to messages for this
  // handler name.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager.get(),
                                                                         "hearthkit", nullptr);
  g_signal_connect(content_manager.get(), "script-message-with-reply-received::hearthkit",
                   G_CALLBACK(&WebWindow::on_script_message), this);

  // The content manager goes in at construction, so the injected scripts and the handler are in
  // place before load() starts the first navigation.
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_manager.get(),
      "is-controlled-by-automation", controlled_by_automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
#ifdef HEARTHKIT_AUTOMATION
  // Test builds keep the developer tools at hand; release builds have none.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));

  // Every handler gets this as its data, which is how on_destroy and the destructor find and
  // disconnect them all.
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&WebWindow::on_window_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&WebWindow::on_configure), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&WebWindow::on_destroy), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&WebWindow::on_focus_out), this);
  g_signal_connect(web_view_, "event", G_CALLBACK(&WebWindow::on_view_event), this);
  // Under automation, a close request from the page destroys the toplevel, which then runs through
  // on_destroy like a user close.
  if (controlled_by_automation) {
    g_signal_connect_swapped(web_view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  }
}

// If the toplevel still exists, the handlers are cut so GTK cannot call into the freed object;
// after on_destroy, window_ is nullptr and this part is skipped because that work is already done.
WebWindow::~WebWindow() {
  if (release_timer_ != 0) g_source_remove(release_timer_);
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(web_view_);
    g_signal_handlers_disconnect_by_data(manager, this);
  }
}

void WebWindow::load() {
  const std::string uri = origin_ + content_;
  webkit_web_view_load_uri(web_view_, uri.c_str());
}

void WebWindow::reveal() { gtk_widget_show_all(GTK_WIDGET(window_)); }

// False before anything has loaded (no URI yet) and whenever navigation has left origin_, which
// may be the development server.
bool WebWindow::shows_builtin_content() const {
  const gchar* uri = webkit_web_view_get_uri(web_view_);
  return uri != nullptr && g_str_has_prefix(uri, origin_.c_str());
}

gboolean WebWindow::on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self_pointer) {
  auto* self = static_cast<WebWindow*>(self_pointer);
  GObjectPtr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
  // The reply and the JS context are referenced here so the Responder may answer after this
  // handler returns; the shared_ptr lets every copy of the Responder share the one context
  // reference, and the reply reference is dropped once the answer is sent.
  webkit_script_message_reply_ref(reply);
  Responder responder([reply, context = std::shared_ptr<JSCContext>(
                                  context.release(), GObjectUnref{})](CommandResult result) {
    reply_with(reply, context.get(), result);
    webkit_script_message_reply_unref(reply);
  });

  Invocation invocation;
  // The caller is captured at message time, so a later navigation does not change whether this
  // call counts as coming from built-in content.
  invocation.caller = Caller{self->label_, self->shows_builtin_content()};
  if (!jsc_value_is_string(value)) {
    responder.reject("malformed invocation: expected a JSON text");
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(value));
  // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
  // so falls into the malformed branch below.
  const Json message = Json::parse(text.get(), nullptr, false);
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    responder.reject("malformed invocation: expected {cmd, args}");
    return TRUE;
  }
  invocation.name = message["cmd"].get<std::string>();
  // A missing "args" becomes an empty object; an "args" of another type is passed on unchanged.
  invocation.args = message.value("args", Json::object());
  // TRUE is returned on every path, telling WebKit a reply is or will be sent.
  self->sink_(std::move(invocation), responder);
  return TRUE;
}

// The window state is cached here for geometry(), info() and toggle_maximize(), which read it
// instead of asking GDK.
gboolean WebWindow::on_window_state(GtkWidget* /*widget*/, GdkEventWindowState* event,
                                    gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->window_state_ = event->new_window_state;
  window->notify_state_changed();
  const auto hidden =
      static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN);
  // Both masks must contain iconified or withdrawn, so only the transition into hiding counts; a
  // maximize while already minimized leaves changed_mask without those bits and does not ask the
  // policy again.
  if ((event->changed_mask & hidden) != 0 && (event->new_window_state & hidden) != 0 &&
      window->release_policy_.hidden(IdleReleasePolicy::Clock::now())) {
    window->release_memory();
  }
  return FALSE;
}

// Losing focus is reported to the policy as hiding too; the policy alone decides whether that
// warrants a release.
gboolean WebWindow::on_focus_out(GtkWidget* /*widget*/, GdkEventFocus* /*event*/, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (window->release_policy_.hidden(IdleReleasePolicy::Clock::now())) window->release_memory();
  return FALSE;
}

// Only the start of key, button and touch input and every scroll event count as activity; scrolls
// are flagged heavy, and motion and release events are ignored. FALSE lets WebKit still handle the
// event.
gboolean WebWindow::on_view_event(GtkWidget* /*widget*/, GdkEvent* event, gpointer self) {
  const GdkEventType type = gdk_event_get_event_type(event);
  const bool heavy = type == GDK_SCROLL;
  if (heavy || type == GDK_KEY_PRESS || type == GDK_BUTTON_PRESS || type == GDK_TOUCH_BEGIN) {
    auto* window = static_cast<WebWindow*>(self);
    window->release_policy_.input(IdleReleasePolicy::Clock::now(), heavy);
    window->schedule_release_check();
  }
  return FALSE;
}

// One one-shot timer at a time, only while a release is pending: input during the wait moves the
// check later instead of adding timers, and nothing runs while the page is left alone.
void WebWindow::schedule_release_check() {
  // A pending timer already covers the check; its callback re-arms for the policy's latest time if
  // input moved it.
  if (release_timer_ != 0) return;
  const auto at = release_policy_.next_check();
  if (!at) return;
  // Past-due times clamp to zero and the wait rounds up, so the timer never fires early: 1.2 ms
  // left becomes a 2 ms timeout.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
      std::max(*at - IdleReleasePolicy::Clock::now(), IdleReleasePolicy::Clock::duration::zero()));
  release_timer_ = g_timeout_add_once(
      static_cast<guint>(wait.count()),
      [](gpointer self_pointer) {
        auto* self = static_cast<WebWindow*>(self_pointer);
        // The one-shot source is gone once it fires, so its id is cleared first to let
        // schedule_release_check arm a new one.
        self->release_timer_ = 0;
        if (self->release_policy_.due(IdleReleasePolicy::Clock::now())) {
          self->release_memory();
        } else {
          self->schedule_release_check();
        }
      },
      this);
}

void WebWindow::release_memory() {
  // After on_destroy there is no view to send to; the async reply carries no pointer to this
  // window, so a reply arriving after destruction touches nothing of it.
  if (web_view_ == nullptr) return;
  webkit_web_view_send_message_to_page(web_view_,
                                       webkit_user_message_new(kReleaseMemoryMessage, nullptr),
                                       nullptr, &WebWindow::on_release_replied, nullptr);
}

// The answer only says what happened, for whoever runs the app with G_MESSAGES_DEBUG=hearthkit;
// without the extension (or a page that is gone) the message comes back unanswered.
void WebWindow::on_release_replied(GObject* view, GAsyncResult* result, gpointer /*unused*/) {
  GError* raw = nullptr;
  GObjectPtr<WebKitUserMessage> reply(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  if (!reply) {
    g_log("hearthkit", G_LOG_LEVEL_DEBUG, "memory release not answered: %s",
          error ? error->message : "no reply");
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply.get());
  gboolean ran = FALSE;
  double took = 0;
  // Parameters of any other shape leave ran at FALSE and are logged as a WebKit that cannot
  // release.
  if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bd)"))) {
    g_variant_get(parameters, "(bd)", &ran, &took);
  }
  if (ran != FALSE) {
    g_log("hearthkit", G_LOG_LEVEL_DEBUG, "web process released unused memory in %.0f ms", took);
  } else {
    g_log("hearthkit", G_LOG_LEVEL_DEBUG, "web process cannot release memory on this WebKit");
  }
}

// Moves and resizes are reported to the state listeners as well as state changes.
gboolean WebWindow::on_configure(GtkWidget* /*widget*/, GdkEventConfigure* /*event*/,
                                 gpointer self) {
  static_cast<WebWindow*>(self)->notify_state_changed();
  return FALSE;
}

// Handlers and the timer go first, then both pointers, so nothing can reach this object through
// GTK; destroyed_ runs last, moved into a local, so the callback may delete this and the
// destructor then finds window_ nullptr.
void WebWindow::on_destroy(GtkWidget* /*widget*/, gpointer self_pointer) {
  auto* self = static_cast<WebWindow*>(self_pointer);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(self->web_view_);
  g_signal_handlers_disconnect_by_data(manager, self);
  g_signal_handlers_disconnect_by_data(self->window_, self);
  g_signal_handlers_disconnect_by_data(self->web_view_, self);
  if (self->release_timer_ != 0) g_source_remove(self->release_timer_);
  self->release_timer_ = 0;
  self->window_ = nullptr;
  self->web_view_ = nullptr;
  if (auto destroyed = std::move(self->destroyed_)) destroyed();
}

void WebWindow::notify_state_changed() {
  // Listeners run in registration order on every state, move or resize notification.
  for (const auto& listener : state_listeners_) listener();
}

void WebWindow::unminimize() { gtk_window_deiconify(window_); }

void WebWindow::show() { gtk_widget_show(GTK_WIDGET(window_)); }

void WebWindow::set_focus() { gtk_window_present(window_); }

// Position and size are in GTK's logical units, unscaled unlike info(); maximized and fullscreen
// come from the last window-state event.
WindowGeometry WebWindow::geometry() const {
  WindowGeometry geometry;
  gtk_window_get_position(window_, &geometry.x, &geometry.y);
  gtk_window_get_size(window_, &geometry.width, &geometry.height);
  geometry.maximized = (window_state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  geometry.fullscreen = (window_state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  geometry.visible = gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
  geometry.decorated = gtk_window_get_decorated(window_) != FALSE;
  return geometry;
}

// Decoration and size are set before the move and before maximize and fullscreen, which apply on
// top of them; a zero or negative width or height keeps the current size, and hiding comes last.
void WebWindow::apply_geometry(const WindowGeometry& geometry) {
  gtk_window_set_decorated(window_, geometry.decorated ? TRUE : FALSE);
  if (geometry.width > 0 && geometry.height > 0) {
    gtk_window_resize(window_, geometry.width, geometry.height);
  }
  gtk_window_move(window_, geometry.x, geometry.y);
  if (geometry.maximized) gtk_window_maximize(window_);
  if (geometry.fullscreen) gtk_window_fullscreen(window_);
  if (!geometry.visible) gtk_widget_hide(GTK_WIDGET(window_));
}

// The call is fire-and-forget: -1 means the script is NUL-terminated, and the result and any error
// are dropped.
void WebWindow::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

namespace {

// GDK reports logical units, so everything is multiplied by the scale factor: a 1920x1080 monitor
// at scale 2 becomes 3840x2160. A monitor without a model gets an empty name.
MonitorInfo describe_monitor(GdkMonitor* monitor) {
  MonitorInfo info;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  info.position = {area.x * scale, area.y * scale};
  info.size = {area.width * scale, area.height * scale};
  info.scale_factor = scale;
  info.primary = gdk_monitor_is_primary(monitor) != FALSE;
  const char* model = gdk_monitor_get_model(monitor);
  info.name = model != nullptr ? model : "";
  return info;
}

}  // namespace

// Values are scaled like describe_monitor: at scale 2, a window at (100, 50) reports (200, 100).
// Outer and inner start equal; once the window is realized, outer comes from the frame extents
// (decorations included) and inner position from the client area's origin, while inner size stays
// the window size.
WindowInfo WebWindow::info() const {
  WindowInfo info;
  GtkWidget* widget = GTK_WIDGET(window_);
  const int scale = gtk_widget_get_scale_factor(widget);
  info.scale_factor = scale;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  info.outer_position = {x * scale, y * scale};
  info.inner_size = {width * scale, height * scale};
  info.outer_size = info.inner_size;
  info.inner_position = info.outer_position;
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gdk, &origin_x, &origin_y);
    info.outer_position = {frame.x * scale, frame.y * scale};
    info.outer_size = {frame.width * scale, frame.height * scale};
    info.inner_position = {origin_x * scale, origin_y * scale};
  }
  info.fullscreen = (window_state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  info.minimized = (window_state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
  info.maximized = (window_state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  info.always_on_top = (window_state_ & GDK_WINDOW_STATE_ABOVE) != 0;
  info.focused = gtk_window_is_active(window_) != FALSE;
  info.decorated = gtk_window_get_decorated(window_) != FALSE;
  info.resizable = gtk_window_get_resizable(window_) != FALSE;
  // Maximizable just mirrors resizable and minimizable is always reported true; theme reflects
  // GTK's prefer-dark setting, not the page.
  info.maximizable = info.resizable;
  info.minimizable = true;
  info.closable = gtk_window_get_deletable(window_) != FALSE;
  info.visible = gtk_widget_get_visible(widget) != FALSE;
  info.enabled = gtk_widget_get_sensitive(widget) != FALSE;
  const gchar* title = gtk_window_get_title(window_);
  info.title = title != nullptr ? title : "";
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  info.theme = dark != FALSE ? "dark" : "light";
  return info;
}

void WebWindow::toggle_maximize() {
  if ((window_state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

// Developer extras are turned on only in HEARTHKIT_AUTOMATION builds, so other builds always get
// the error.
Status WebWindow::toggle_devtools() {
  WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
  if (webkit_settings_get_enable_developer_extras(settings) == FALSE) {
    return Error{"the developer tools are disabled in this build"};
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(web_view_);
  // A non-null inspector web view means the tools are open, so the call alternates between closing
  // and showing them.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  return success();
}

std::vector<MonitorInfo> WebWindow::monitors() const {
  std::vector<MonitorInfo> all;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    all.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
  }
  return all;
}

// Returns nothing before the window is realized or when GDK finds no monitor for it.
std::optional<MonitorInfo> WebWindow::current_monitor() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) return std::nullopt;
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window_)), gdk);
  if (monitor == nullptr) return std::nullopt;
  return describe_monitor(monitor);
}

// The pointer's screen position is scaled by this window's factor, which may differ from the
// monitor under the pointer; no seat or pointer yields nothing.
std::optional<Point> WebWindow::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Point{x * scale, y * scale};
}

// Listeners only accumulate; there is no way to remove one.
void WebWindow::on_state_changed(std::function<void()> callback) {
  state_listeners_.push_back(std::move(callback));
}

}  // namespace hearthkit::gtk
