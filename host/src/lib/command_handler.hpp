#pragma once

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"

namespace banterly {

/// Answers the program's own commands; declines every other name.
bool handle_command(const hearthkit::Invocation& invocation, hearthkit::AppHandle& app,
                    const hearthkit::Responder& responder);

}  // namespace banterly
