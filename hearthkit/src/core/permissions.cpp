/*
 * Decides whether a caller may run a service operation. Only built-in content can pass. A grant
 * must then name exactly the service, the operation and the caller's window. Every scope defined
 * for that operation must also find its string argument matching one of its glob patterns.
 */
#include "hearthkit/permissions.hpp"

#include <algorithm>

namespace hearthkit {

bool glob_matches(std::string_view pattern, std::string_view text) {
  // Greedy matching with backtracking to the last "*": linear in practice for our patterns.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status PermissionTable::check(const Caller& caller, std::string_view service,
                              std::string_view operation, const nlohmann::json& args) const {
  const std::string name = std::string(service) + "." + std::string(operation);
  const auto denied = [&] {
    return Error{name + " not allowed on window \"" + caller.window + "\""};
  };
  if (!caller.builtin_content) return denied();
  const bool granted = std::any_of(grants_.begin(), grants_.end(), [&](const CommandGrant& g) {
    return g.service == service && g.operation == operation && g.window == caller.window;
  });
  if (!granted) return denied();
  for (const auto& scope : scopes_) {
    if (scope.service != service || scope.operation != operation) continue;
    // A missing argument, args that are not an object, a value that is not a string, or a scope
    // with no patterns all count as outside.
    const auto value = args.is_object() ? args.find(scope.argument) : args.end();
    const bool inside = args.is_object() && value != args.end() && value->is_string() &&
                        std::any_of(scope.allow.begin(), scope.allow.end(), [&](const auto& p) {
                          return glob_matches(p, value->template get_ref<const std::string&>());
                        });
    if (!inside)
      return Error{name + " refused: `" + scope.argument + "` is outside the allowed scope"};
  }
  return success();
}

}  // namespace hearthkit
