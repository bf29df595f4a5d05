#pragma once

namespace banterly {

/// Starts Banterly: builds the context, registers the shell's services and runs the event loop.
/// Never returns: the process ends from inside the event loop or on a fatal start-up error.
[[noreturn]] void run();

}  // namespace banterly
