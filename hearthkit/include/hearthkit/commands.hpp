#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hearthkit/permissions.hpp"
#include "hearthkit/result.hpp"

namespace hearthkit {

using Json = nlohmann::json;

/// The answer to one invocation: a JSON value, or an error text.
using CommandResult = Result<Json>;

/// One call from the page: a command name and its argument object.
struct Invocation {
  std::string name;
  Json args = Json::object();
  Caller caller;
};

/// Answers an invocation exactly once; later answers are dropped.
class Responder {
 public:
  using Sink = std::function<void(CommandResult)>;
  explicit Responder(Sink sink) : state_(std::make_shared<State>(State{std::move(sink), false})) {}

  void respond(CommandResult result) const;
  void resolve(Json value) const { respond(std::move(value)); }
  void reject(std::string message) const { respond(Error{std::move(message)}); }
  [[nodiscard]] bool answered() const { return state_->answered; }

 private:
  struct State {
    Sink sink;
    bool answered;
  };
  std::shared_ptr<State> state_;
};

/// Reads a string argument, or yields the shell's argument error naming it and the command.
Result<std::string> string_argument(const Invocation& invocation, std::string_view name);

/// Reads a number argument, or yields the shell's argument error naming it and the command.
Result<double> number_argument(const Invocation& invocation, std::string_view name);

/// Reads an optional string argument: nullopt when absent or null, an error for other types.
Result<std::optional<std::string>> optional_string_argument(const Invocation& invocation,
                                                            std::string_view name);

/// The error the shell answers for a command nobody handles.
std::string unregistered_command_error(std::string_view name);

class AppHandle;

/// The application's own commands; returns false for names it does not handle.
using CommandHandler = std::function<bool(const Invocation&, AppHandle&, const Responder&)>;

}  // namespace hearthkit
