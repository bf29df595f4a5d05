#include "hearthkit/commands.hpp"

namespace hearthkit {

void Responder::respond(CommandResult result) const {
  if (state_->answered) return;
  state_->answered = true;
  state_->sink(std::move(result));
}

Result<std::string> string_argument(const Invocation& invocation, std::string_view name) {
  const std::string key(name);
  if (!invocation.args.is_object() || !invocation.args.contains(key)) {
    return Error{"invalid args `" + key + "` for command `" + invocation.name + "`: command " +
                 invocation.name + " missing required key " + key};
  }
  const Json& value = invocation.args.at(key);
  if (!value.is_string()) {
    return Error{"invalid args `" + key + "` for command `" + invocation.name +
                 "`: invalid type: " + std::string(value.type_name()) + ", expected a string"};
  }
  return value.get<std::string>();
}

std::string unregistered_command_error(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

}  // namespace hearthkit
