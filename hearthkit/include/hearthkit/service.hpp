#pragma once

#include <string_view>

#include "hearthkit/commands.hpp"
#include "hearthkit/result.hpp"

namespace hearthkit {

class AppHandle;
class WindowHandle;

/// A shell service: initialised when the shell is built, reachable from the page as
/// "plugin:<name>|<operation>".
class Service {
 public:
  virtual ~Service() = default;

  /// The name the page uses to address the service.
  [[nodiscard]] virtual std::string_view name() const = 0;

  /// Called once, in registration order, when the shell is built.
  virtual Status init(AppHandle& /*app*/) { return success(); }

  /// Handles one page operation; returns false when it has no such operation.
  virtual bool handle(std::string_view /*operation*/, const Invocation& /*invocation*/,
                      AppHandle& /*app*/, const Responder& /*responder*/) {
    return false;
  }

  /// Called after the shell created a window from the manifest.
  virtual void window_created(AppHandle& /*app*/, WindowHandle& /*window*/) {}

  /// Called before the event loop ends.
  virtual void exiting(AppHandle& /*app*/) {}
};

}  // namespace hearthkit
