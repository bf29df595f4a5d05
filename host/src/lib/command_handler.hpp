#pragma once

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"
#include "secrets/prefetch.hpp"

namespace banterly {

/// Answers the program's own commands; declines every other name. `prefetch`, when given, is
/// the start-up read of the keychain that answers the page's first reads.
bool handle_command(const hearthkit::Invocation& invocation, hearthkit::AppHandle& app,
                    const hearthkit::Responder& responder, secrets::Prefetch* prefetch = nullptr);

}  // namespace banterly
