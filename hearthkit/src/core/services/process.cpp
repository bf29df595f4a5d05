#include "hearthkit/services/process.hpp"

#include "hearthkit/app.hpp"
#include "hearthkit/services/updater.hpp"

namespace hearthkit {

Status ProcessService::init(AppHandle& /*app*/) {
  // Taken now: once an update replaced the file, /proc/self/exe names the deleted original.
  executable_ = current_executable();
  return success();
}

bool ProcessService::handle(std::string_view operation, const Invocation& /*invocation*/,
                            AppHandle& app, const Responder& responder) {
  if (operation != "restart") return false;
  if (executable_.empty()) return responder.reject("the installed executable is unknown"), true;
  restart_requested_ = true;
  responder.resolve(nullptr);
  app.exit(0);
  return true;
}

void ProcessService::exiting(AppHandle& /*app*/) {
  // Runs after the services registered before it saved their state.
  if (restart_requested_) (void)exec_(executable_);  // on failure the process simply ends
}

}  // namespace hearthkit
