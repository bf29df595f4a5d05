/*
 * Routes a shell command to the secret store or to the OAuth loopback listener, and returns false
 * for any other name so the shell can deal with it. Each command it accepts is answered through
 * the responder once, with either the operation's result or the first argument error.
 */
#include "command_handler.hpp"

#include "oauth/listener.hpp"
#include "secrets/secrets.hpp"

namespace banterly {

bool handle_command(const hearthkit::Invocation& invocation, hearthkit::AppHandle& app,
                    const hearthkit::Responder& responder) {
  const std::string& name = invocation.name;
  if (name != "secret_get" && name != "secret_set" && name != "secret_delete" &&
      name != "oauth_listen") {
    return false;
  }
  // oauth_listen takes no arguments, so it is answered before any "key" lookup.
  if (name == "oauth_listen") {
    responder.respond(oauth::oauth_listen(app));
    return true;
  }
  // Arguments are taken in table order; the first bad one is reported and nothing runs.
  auto key = hearthkit::string_argument(invocation, "key");
  if (!key) {
    responder.respond(key.error());
    return true;
  }
  if (name == "secret_get") {
    responder.respond(secrets::secret_get(app, *key));
  } else if (name == "secret_delete") {
    responder.respond(secrets::secret_delete(app, *key));
  } else {
    // Only secret_set reads "value", and a missing value is reported only after "key" has been
    // found.
    auto value = hearthkit::string_argument(invocation, "value");
    responder.respond(value ? secrets::secret_set(app, *key, *value)
                            : hearthkit::CommandResult(value.error()));
  }
  return true;
}

}  // namespace banterly
