#pragma once

#include <gio/gio.h>

#include "hearthkit/services/notification.hpp"

namespace hearthkit::gtk {

/// Notifications through the freedesktop notification server on the session bus.
class DBusNotifier final : public Notifier {
 public:
  void available(std::function<void(bool)> done) override;
  void show(const NotificationRequest& request,
            std::function<void(Result<std::uint32_t>)> done) override;
  void close(std::uint32_t id) override;
  /// Asks the server synchronously, for the web context's one-time permission question.
  static bool available_now();
};

/// The notification service plus the web view's own notification requests, which it routes
/// through the same server.
class GtkNotificationService final : public NotificationService {
 public:
  GtkNotificationService() : NotificationService(std::make_unique<DBusNotifier>()) {}
  ~GtkNotificationService() override;
  Status init(AppHandle& app) override;
  void window_created(AppHandle& app, WindowHandle& window) override;

 private:
  GDBusConnection* subscribed_ = nullptr;
  guint closed_subscription_ = 0;
};

}  // namespace hearthkit::gtk
