#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// The platform's way of handing URLs and files to the desktop.
class DesktopLauncher {
 public:
  virtual ~DesktopLauncher() = default;
  /// Opens a URL with the system's default handler for its scheme.
  virtual void open_uri(const std::string& uri, std::function<void(Status)> done) = 0;
  /// Shows a file selected in the file manager.
  virtual void reveal(const std::string& path, std::function<void(Status)> done) = 0;
};

/// Opens URLs within its scope with the system's default handler and reveals files.
class OpenerService final : public Service {
 public:
  explicit OpenerService(std::unique_ptr<DesktopLauncher> launcher,
                         std::vector<std::string> scope = {"mailto:*", "tel:*", "http://*",
                                                           "https://*"})
      : launcher_(std::move(launcher)), scope_(std::move(scope)) {}

  [[nodiscard]] std::string_view name() const override { return "opener"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

  /// Refuses a URL outside the scope.
  [[nodiscard]] Status in_scope(std::string_view url) const;

 private:
  std::unique_ptr<DesktopLauncher> launcher_;
  std::vector<std::string> scope_;
};

}  // namespace hearthkit
