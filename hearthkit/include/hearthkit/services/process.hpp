#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// Restarts the application: ends the event loop, then starts the installed executable again.
class ProcessService final : public Service {
 public:
  /// `exec` replaces the process with the given executable; it returns only on failure.
  using Exec = std::function<Status(const std::filesystem::path&)>;

  explicit ProcessService(Exec exec) : exec_(std::move(exec)) {}

  [[nodiscard]] std::string_view name() const override { return "process"; }
  Status init(AppHandle& app) override;
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
  void exiting(AppHandle& app) override;

 private:
  Exec exec_;
  std::filesystem::path executable_;
  bool restart_requested_ = false;
};

}  // namespace hearthkit
