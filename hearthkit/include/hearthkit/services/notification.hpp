#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "hearthkit/app.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// One notification to show.
struct NotificationRequest {
  std::string title;
  std::string body;
};

/// Reads a notification from the page's arguments: {options: {title, body}} or {title, body}.
Result<NotificationRequest> parse_notification(const Json& args);

/// The platform's notification server.
class Notifier {
 public:
  virtual ~Notifier() = default;
  /// Calls back with whether a notification server answers.
  virtual void available(std::function<void(bool)> done) = 0;
  /// Shows a notification; calls back with the server's id for it.
  virtual void show(const NotificationRequest& request,
                    std::function<void(Result<std::uint32_t>)> done) = 0;
  /// Withdraws a shown notification.
  virtual void close(std::uint32_t id) = 0;
};

/// Desktop notifications: permission (granted when a notification server answers), showing,
/// and the bookkeeping operations the page's notification API expects.
class NotificationService : public Service {
 public:
  explicit NotificationService(std::unique_ptr<Notifier> notifier)
      : notifier_(std::move(notifier)) {}

  [[nodiscard]] std::string_view name() const override { return "notification"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

  /// Shows a notification on behalf of the platform (the web view's own requests).
  void show(const NotificationRequest& request, std::function<void(Result<std::uint32_t>)> done);
  /// Forgets a notification the server closed.
  void closed(std::uint32_t id) { active_.erase(id); }
  [[nodiscard]] Notifier& notifier() { return *notifier_; }

 private:
  void show_all(std::vector<NotificationRequest> requests, std::size_t next,
                const Responder& responder);

  std::unique_ptr<Notifier> notifier_;
  std::map<std::uint32_t, NotificationRequest> active_;
  std::map<std::string, Json> channels_;
};

}  // namespace hearthkit
