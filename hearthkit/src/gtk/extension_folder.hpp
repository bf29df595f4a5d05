#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hearthkit/result.hpp"

namespace hearthkit::gtk {

/// Writes `module` (the web-process extension the executable carries) into a folder of its own
/// under `base`, named after its content so that two builds running side by side never swap each
/// other's file, and answers that folder for WebKit to load. WebKit loads every module in it, so
/// the folder must be the user's own and private: any other is refused. An unchanged file is left
/// as it is; a changed one is replaced whole.
Result<std::string> place_web_extension(const std::string& base,
                                        std::span<const std::uint8_t> module);

}  // namespace hearthkit::gtk
