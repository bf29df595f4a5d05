#include "command_handler.hpp"

namespace banterly {

bool handle_command(const hearthkit::Invocation& /*invocation*/, hearthkit::AppHandle& /*app*/,
                    const hearthkit::Responder& /*responder*/) {
  // FIXME: the keychain and OAuth commands arrive with the command bridge.
  return false;
}

}  // namespace banterly
