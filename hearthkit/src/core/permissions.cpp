#include "hearthkit/permissions.hpp"

#include <algorithm>

namespace hearthkit {

Status PermissionTable::check(const Caller& caller, std::string_view service,
                              std::string_view operation) const {
  const auto denied = [&] {
    return Error{std::string(service) + "." + std::string(operation) + " not allowed on window \"" +
                 caller.window + "\""};
  };
  if (!caller.builtin_content) return denied();
  const bool granted = std::any_of(grants_.begin(), grants_.end(), [&](const CommandGrant& g) {
    return g.service == service && g.operation == operation && g.window == caller.window;
  });
  if (!granted) return denied();
  return success();
}

}  // namespace hearthkit
