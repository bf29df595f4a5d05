/*
 * Validates event names and, for emit and emit_to, rebroadcasts the payload through the app;
 * listen and unlisten only validate the name here and then resolve with null.
 */
#include "hearthkit/services/events.hpp"

#include <algorithm>
#include <cctype>

#include "hearthkit/app.hpp"

namespace hearthkit {

// Letters and digits as isalnum reports them, plus - / : and _; the unsigned cast keeps isalnum
// defined for bytes above 127. E.g. "app:ready" passes, while "a b" and an empty name fail.
bool valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '/' || c == ':' ||
           c == '_';
  });
}

bool EventService::handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
                          const Responder& responder) {
  if (operation != "listen" && operation != "unlisten" && operation != "emit" &&
      operation != "emit_to") {
    return false;
  }
  auto event = string_argument(invocation, "event");
  if (!event) {
    responder.reject(event.error().message);
    return true;
  }
  if (!valid_event_name(*event)) {
    responder.reject("invalid event name `" + *event + "`");
    return true;
  }
  // Both emit and emit_to go through app.emit with the same event and payload; an absent payload
  // is sent as null.
  if (operation == "emit" || operation == "emit_to") {
    app.emit(*event, invocation.args.value("payload", Json(nullptr)));
  }
  responder.resolve(nullptr);
  return true;
}

}  // namespace hearthkit
