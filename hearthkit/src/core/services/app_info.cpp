#include "hearthkit/services/app_info.hpp"

#include "hearthkit/app.hpp"

namespace hearthkit {

bool AppInfoService::handle(std::string_view operation, const Invocation& /*invocation*/,
                            AppHandle& app, const Responder& responder) {
  const Identity& identity = app.context().manifest.identity;
  if (operation == "name") {
    responder.resolve(identity.product_name);
  } else if (operation == "version") {
    responder.resolve(identity.version);
  } else if (operation == "identifier") {
    responder.resolve(identity.identifier);
  } else if (operation == "bundle_type") {
    // The executable runs unpackaged; no bundle format applies.
    responder.resolve(nullptr);
  } else if (operation == "shell_version") {
    responder.resolve(kShellVersion);
  } else if (operation == "supports_multiple_windows") {
    responder.resolve(true);
  } else if (operation == "register_listener" || operation == "remove_listener") {
    // The shell raises no application events on this platform; listening is harmless.
    responder.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace hearthkit
