#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hearthkit/app.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// Keeps one running instance per user session. A later launch hands its arguments over to the
/// running instance, whose callback runs, and ends with status 0 before creating any window.
class SingleInstanceService final : public Service {
 public:
  using SecondLaunch =
      std::function<void(AppHandle&, const std::vector<std::string>& args, const std::string& cwd)>;

  explicit SingleInstanceService(SecondLaunch callback) : callback_(std::move(callback)) {}

  [[nodiscard]] std::string_view name() const override { return "single-instance"; }

  /// Called by the platform layer in the running instance when another launch arrives.
  void second_launch(AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);

 private:
  SecondLaunch callback_;
};

}  // namespace hearthkit
