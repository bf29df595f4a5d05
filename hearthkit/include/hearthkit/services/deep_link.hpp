#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hearthkit/app.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// Delivers URLs of the application's schemes: the ones it was opened with, and every later
/// batch as the event "deep-link://new-url" carrying a JSON array of strings.
class DeepLinkService final : public Service {
 public:
  static constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

  [[nodiscard]] std::string_view name() const override { return "deep-link"; }

  /// Called by the platform layer with the URLs the system handed over at once.
  void open_urls(AppHandle& app, const std::vector<std::string>& urls);

  /// Registers a host-side listener of the new-URL event; it receives the raw JSON payload.
  void on_open_url(AppHandle& app, EventListener listener);

  [[nodiscard]] const std::optional<std::vector<std::string>>& current() const { return current_; }

  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

 private:
  std::optional<std::vector<std::string>> current_;
};

}  // namespace hearthkit
