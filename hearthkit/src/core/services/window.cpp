#include "hearthkit/services/window.hpp"

namespace hearthkit {

bool WindowService::handle(std::string_view operation, const Invocation& invocation,
                           AppHandle& /*app*/, const Responder& responder) {
  if (operation != "set_badge_count") return false;
  const auto it = invocation.args.find("value");
  if (it == invocation.args.end() || it->is_null()) {
    badge_->set_count(std::nullopt);
  } else if (it->is_number_integer() && it->get<long long>() >= 0) {
    const auto count = it->get<std::int64_t>();
    badge_->set_count(count > 0 ? std::optional(count) : std::nullopt);
  } else {
    responder.reject("invalid args `value` for command `" + invocation.name +
                     "`: expected a whole number of at least 0, or null");
    return true;
  }
  responder.resolve(nullptr);
  return true;
}

}  // namespace hearthkit
