#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

/// Largest space icon or profile picture, in bytes once decoded; the UI sends 96 x 96 JPEGs of a
/// few kilobytes.
inline constexpr std::size_t kPictureMaxBytes = 1048576;

/// The JPEG bytes of a "data:image/jpeg;base64,..." address, refused when the address is of
/// another type, does not decode to a JPEG picture, or is too large.
Checked<std::string> decode_jpeg_data_url(std::string_view data_url);

}  // namespace banterly::chat::rules
