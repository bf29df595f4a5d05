#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"
#include "hearthkit/context.hpp"
#include "hearthkit/result.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// Runs once after the shell is built, before the event loop.
using SetupHook = std::function<Status(AppHandle&)>;

/// A built shell, ready to run its event loop.
class Shell {
 public:
  virtual ~Shell() = default;
  /// Creates the manifest's windows, runs the setup hook and the event loop; returns the exit
  /// status. A second launch hands over to the running instance and returns 0 at once.
  virtual int run() = 0;
};

/// Collects services, the setup hook and the command handler, then builds the shell.
class Builder {
 public:
  Builder& service(std::unique_ptr<Service> service);
  Builder& setup(SetupHook hook);
  Builder& commands(CommandHandler handler);

  /// Builds the platform shell; the services are initialised in registration order.
  Result<std::unique_ptr<Shell>> build(Context context) &&;

 private:
  std::vector<std::unique_ptr<Service>> services_;
  SetupHook setup_;
  CommandHandler commands_;
};

}  // namespace hearthkit
