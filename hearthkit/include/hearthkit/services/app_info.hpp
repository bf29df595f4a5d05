#pragma once

#include "hearthkit/service.hpp"

namespace hearthkit {

/// The shell's version, as the application-information service reports it.
inline constexpr std::string_view kShellVersion = "1.0.0";

/// Application information: identity from the manifest, shell version, window support.
class AppInfoService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "app"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
};

}  // namespace hearthkit
