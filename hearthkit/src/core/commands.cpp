/*
 * Delivers answers to invocations and reads their typed arguments. A Responder passes at most one
 * result to its sink. The argument readers look a key up in the invocation's JSON object and, on
 * failure, return an Error whose message names the key, the command and the fault in a shared
 * wording.
 */
#include "hearthkit/commands.hpp"

namespace hearthkit {

// Only the first result reaches the sink; later respond calls on the same state are dropped.
void Responder::respond(CommandResult result) const {
  if (state_->answered) return;
  state_->answered = true;
  state_->sink(std::move(result));
}

// Example: command "greet" without "name" gives "invalid args `name` for command `greet`: command
// greet missing required key name". Args that are not an object are reported as a missing key.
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

namespace {

Error argument_error(const Invocation& invocation, const std::string& key, const std::string& why) {
  return Error{"invalid args `" + key + "` for command `" + invocation.name + "`: " + why};
}

}  // namespace

// Any JSON number passes, integers included, and is converted to double.
Result<double> number_argument(const Invocation& invocation, std::string_view name) {
  const std::string key(name);
  if (!invocation.args.is_object() || !invocation.args.contains(key)) {
    return argument_error(invocation, key,
                          "command " + invocation.name + " missing required key " + key);
  }
  const Json& value = invocation.args.at(key);
  if (!value.is_number()) {
    return argument_error(
        invocation, key, "invalid type: " + std::string(value.type_name()) + ", expected a number");
  }
  return value.get<double>();
}

// An absent key and a JSON null both yield an empty optional; a present value that is not a string
// is still an error from string_argument.
Result<std::optional<std::string>> optional_string_argument(const Invocation& invocation,
                                                            std::string_view name) {
  const std::string key(name);
  if (!invocation.args.is_object() || !invocation.args.contains(key) ||
      invocation.args.at(key).is_null()) {
    return std::optional<std::string>{};
  }
  auto text = string_argument(invocation, name);
  if (!text) return text.error();
  return std::optional<std::string>{std::move(*text)};
}

std::string unregistered_command_error(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

}  // namespace hearthkit
