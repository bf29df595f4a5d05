#pragma once

#include <gio/gio.h>

namespace hearthkit::gtk {

/// The application's session-bus connection, or nullptr when there is no bus (not owned).
inline GDBusConnection* session_bus() {
  GApplication* app = g_application_get_default();
  return app != nullptr ? g_application_get_dbus_connection(app) : nullptr;
}

}  // namespace hearthkit::gtk
