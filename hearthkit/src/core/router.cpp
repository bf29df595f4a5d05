/*
 * Routes an invocation to a service or to the application's command handler, and rejects it when
 * neither takes it. Names of the form "plugin:service|operation" pass the permission table first
 * and then go to the named service. Any other name goes to the handler, but only for built-in
 * content.
 */
#include "hearthkit/router.hpp"

#include <algorithm>

namespace hearthkit {

// Example: "plugin:path|join" gives ("path", "join"). A missing prefix or '|', or an empty side,
// gives nullopt, so such names fall through to the application's handler. The split is at the
// first '|', so the operation may itself contain '|'.
std::optional<std::pair<std::string_view, std::string_view>> split_service_command(
    std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto bar = name.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
  return std::make_pair(name.substr(0, bar), name.substr(bar + 1));
}

void dispatch(const Invocation& invocation, AppHandle& app, const PermissionTable& permissions,
              const std::vector<std::unique_ptr<Service>>& services, const CommandHandler& handler,
              const Responder& responder) {
  if (const auto target = split_service_command(invocation.name)) {
    const auto& [service_name, operation] = *target;
    if (auto allowed =
            permissions.check(invocation.caller, service_name, operation, invocation.args);
        !allowed) {
      responder.reject(allowed.error().message);
      return;
    }
    // Checked after the grant, so an ungranted name is refused whether or not it exists.
    const auto service = std::find_if(services.begin(), services.end(),
                                      [&](const auto& s) { return s->name() == service_name; });
    if (service == services.end()) {
      responder.reject(unregistered_command_error(invocation.name));
      return;
    }
    // A service returns false for an operation it does not know, which is reported like a missing
    // command.
    if (!(*service)->handle(operation, invocation, app, responder)) {
      responder.reject(unregistered_command_error(invocation.name));
    }
    return;
  }
  // The application's commands reach secrets; a page that is not ours never gets to them.
  if (!invocation.caller.builtin_content) {
    responder.reject("command " + invocation.name + " not allowed on remote content");
    return;
  }
  // An empty handler, or one that declines the name, yields "command NAME not found".
  if (!handler || !handler(invocation, app, responder)) {
    responder.reject(unregistered_command_error(invocation.name));
  }
}

}  // namespace hearthkit
