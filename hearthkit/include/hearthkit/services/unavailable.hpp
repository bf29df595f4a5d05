#pragma once

#include <string>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// A service this platform cannot offer: every operation answers the same clear error.
class UnavailableService final : public Service {
 public:
  UnavailableService(std::string name, std::string reason)
      : name_(std::move(name)), reason_(std::move(reason)) {}

  [[nodiscard]] std::string_view name() const override { return name_; }
  bool handle(std::string_view operation, const Invocation& /*invocation*/, AppHandle& /*app*/,
              const Responder& responder) override {
    responder.reject(name_ + "." + std::string(operation) + " is not available: " + reason_);
    return true;
  }

 private:
  std::string name_;
  std::string reason_;
};

}  // namespace hearthkit
