/*
 * Connects the application to the freedesktop notification server over its session bus, and routes
 * WebKit's page notifications to the same server. Each asynchronous request goes through call,
 * which puts its completion on the heap and frees it in the D-Bus callback. DBusNotifier asks
 * whether a server answers, sends Notify with a title and body, and closes notifications by id.
 * GtkNotificationService subscribes to NotificationClosed once a window exists. It also answers
 * the web context's permission question, grants page permission requests when the server answers,
 * and turns page notifications into show calls.
 */
#include "notifier.hpp"

#include <webkit2/webkit2.h>

#include "../gobject_ptr.hpp"
#include "../web_window.hpp"
#include "session_bus.hpp"

namespace hearthkit::gtk {
namespace {

// This one name serves as the bus name and as the interface name in every call and in the signal
// subscription.
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 5000;

using Done = std::function<void(GVariant* reply, GError* error)>;

// Calls a method of the notification server; `done` gets the reply or the error.
void call(const char* method, GVariant* parameters, Done done) {
  GDBusConnection* bus = session_bus();
  if (bus == nullptr) {
    // The parameters may be a floating reference that the D-Bus call would have consumed. Sinking
    // and then releasing it frees them when no call is made.
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, "no session bus"));
    // The error belongs to this frame, so done sees it only while it runs, which happens before
    // call returns.
    done(nullptr, error.get());
    return;
  }
  // The callback moves to the heap because the C API carries only a pointer; the reply callback
  // takes it back into a unique_ptr, so it is freed after exactly one call.
  auto* owned = new Done(std::move(done));  // NOLINT: released in the callback
  g_dbus_connection_call(
      bus, kName, kPath, kName, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> callback(static_cast<Done*>(data));
        GError* raw_error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
        GErrorPtr error(raw_error);
        (*callback)(reply, error.get());
        // The reply is released after done returns, so done must take its own reference if it
        // wants to keep the reply.
        if (reply != nullptr) g_variant_unref(reply);
      },
      owned);
}

gboolean on_permission_request(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                               gpointer service_pointer) {
  // Returning FALSE leaves every other kind of permission request to later handlers or to WebKit's
  // default.
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  auto* service = static_cast<GtkNotificationService*>(service_pointer);
  // The extra reference keeps the request alive until the asynchronous answer arrives. The
  // GObjectPtr in the callback adopts it and drops it after allowing or denying.
  g_object_ref(request);
  service->notifier().available([request](bool up) {
    GObjectPtr<WebKitPermissionRequest> owned(request);
    up ? webkit_permission_request_allow(owned.get()) : webkit_permission_request_deny(owned.get());
  });
  // TRUE tells WebKit that the request is being handled and that the answer comes later.
  return TRUE;
}

gboolean on_show_notification(WebKitWebView* /*view*/, WebKitNotification* notification,
                              gpointer service_pointer) {
  auto* service = static_cast<GtkNotificationService*>(service_pointer);
  const gchar* title = webkit_notification_get_title(notification);
  const gchar* body = webkit_notification_get_body(notification);
  // A missing title or body becomes an empty string. No callback is passed, so nothing here
  // receives the new notification's id.
  service->show({title != nullptr ? title : "", body != nullptr ? body : ""}, nullptr);
  // TRUE keeps WebKit from showing the notification in its own way.
  return TRUE;
}

// Allows the content origin when a notification server answers, and refuses it otherwise.
void on_initialize_permissions(WebKitWebContext* context, gpointer /*data*/) {
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(kContentOrigin);
  GList* origins = g_list_append(nullptr, origin);
  // This blocks for up to a second. The single content origin goes into the allowed list or the
  // disallowed list, never both.
  if (DBusNotifier::available_now()) {
    webkit_web_context_initialize_notification_permissions(context, origins, nullptr);
  } else {
    webkit_web_context_initialize_notification_permissions(context, nullptr, origins);
  }
  // Only the list cells are freed here; the origin's own reference is dropped on the next line.
  g_list_free(origins);
  webkit_security_origin_unref(origin);
}

}  // namespace

// Any reply counts as available. A missing bus, an error or a timeout after 1000 ms counts as
// unavailable.
bool DBusNotifier::available_now() {
  GDBusConnection* bus = session_bus();
  if (bus == nullptr) return false;
  // Short: this runs while a page starts, and a server that answers does so at once.
  constexpr int kQuickTimeoutMs = 1000;
  GVariant* reply = g_dbus_connection_call_sync(bus, kName, kPath, kName, "GetServerInformation",
                                                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                kQuickTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

// Asks the same question as available_now without blocking. The error is ignored; only whether a
// reply arrived matters.
void DBusNotifier::available(std::function<void(bool)> done) {
  call("GetServerInformation", nullptr,
       [done = std::move(done)](GVariant* reply, GError* /*error*/) { done(reply != nullptr); });
}

void DBusNotifier::show(const NotificationRequest& request,
                        std::function<void(Result<std::uint32_t>)> done) {
  GApplication* app = g_application_get_default();
  const gchar* app_id = app != nullptr ? g_application_get_application_id(app) : nullptr;
  const gchar* app_name = g_get_application_name();
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The desktop-entry hint is left out when there is no default application or it has no id.
  if (app_id != nullptr) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_id));
  }
  // In Notify's order: the application name, replaces_id 0 for a new notification, no icon, the
  // title as summary, the body, no actions, the hints, and an expire timeout of -1 for the
  // server's default. Passing &hints ends the builder.
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", app_name != nullptr ? app_name : "", 0U, "",
                    request.title.c_str(), request.body.c_str(), nullptr, &hints, -1);
  call("Notify", parameters, [done = std::move(done)](GVariant* reply, GError* error) {
    if (reply == nullptr) {
      done(Error{std::string("the notification server did not answer: ") +
                 (error != nullptr ? error->message : "unknown error")});
      return;
    }
    guint32 id = 0;
    // Notify answers with the new notification's id, the value that close later takes.
    g_variant_get(reply, "(u)", &id);
    done(static_cast<std::uint32_t>(id));
  });
}

void DBusNotifier::close(std::uint32_t id) {
  // Fire and forget: the reply and any error are discarded.
  call("CloseNotification", g_variant_new("(u)", id), [](GVariant*, GError*) {});
}

// Only a subscription that was made holds a connection reference, so a service that never
// subscribed leaves the bus alone.
GtkNotificationService::~GtkNotificationService() {
  if (subscribed_ != nullptr) {
    g_dbus_connection_signal_unsubscribe(subscribed_, closed_subscription_);
    g_object_unref(subscribed_);
  }
}

// There is nothing to set up yet; the bus connection is looked up only when a window is created.
Status GtkNotificationService::init(AppHandle& /*app*/) { return success(); }

void GtkNotificationService::window_created(AppHandle& /*app*/, WindowHandle& window) {
  // The subscription is made once, on the first window that finds a bus. Later windows skip it,
  // and the connection reference is held until the destructor.
  if (subscribed_ == nullptr) {
    if (GDBusConnection* bus = session_bus()) {
      subscribed_ = G_DBUS_CONNECTION(g_object_ref(bus));
      closed_subscription_ = g_dbus_connection_signal_subscribe(
          bus, kName, kName, "NotificationClosed", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
             GVariant* parameters, gpointer self) {
            guint32 id = 0;
            guint32 reason = 0;
            // A signal of any other type is ignored. The close reason is read but not used; only
            // the id is passed to closed.
            if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
              g_variant_get(parameters, "(uu)", &id, &reason);
              static_cast<GtkNotificationService*>(self)->closed(id);
            }
          },
          this, nullptr);
    }
  }
  auto* web_window = dynamic_cast<WebWindow*>(&window);
  // Windows that are not web windows have no page notifications to route.
  if (web_window == nullptr) return;
  // The page's standard notification interface reads its permission from the web context,
  // which asks once per web process.
  g_signal_connect(webkit_web_view_get_context(web_window->web_view()),
                   "initialize-notification-permissions", G_CALLBACK(on_initialize_permissions),
                   nullptr);
  // The service pointer is the user data of both handlers, so the service must outlive the web
  // views.
  g_signal_connect(web_window->web_view(), "permission-request", G_CALLBACK(on_permission_request),
                   this);
  g_signal_connect(web_window->web_view(), "show-notification", G_CALLBACK(on_show_notification),
                   this);
}

}  // namespace hearthkit::gtk
