#pragma once

#include <cstdint>
#include <span>

#include "context.hpp"
#include "hearthkit/assets.hpp"

namespace banterly {

/// The built UI, compressed, with the shell's script hashes for its policy.
hearthkit::AssetTable builtin_assets();

/// The deployment, manifest, policy and permission texts compiled into the executable.
ConfigTexts builtin_config_texts();

/// The 32 × 32 window icon as a compressed PNG.
std::span<const std::uint8_t> builtin_icon_32();

}  // namespace banterly
