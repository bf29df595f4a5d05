#pragma once

#include <string_view>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// True for names made of letters, digits and "-", "/", ":", "_" (e.g. "deep-link://new-url").
bool valid_event_name(std::string_view name);

/// The shell's built-in event service: the page listens, stops listening and emits through it.
class EventService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "event"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
};

}  // namespace hearthkit
