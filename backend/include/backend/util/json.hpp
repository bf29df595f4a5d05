#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace banterly {

/// The deepest nesting of arrays and objects taken from outside input. Copying, printing and
/// comparing JSON values recurse, so a deeper value must be refused before anything holds it.
inline constexpr int kMaxJsonDepth = 64;

/// Parses JSON that came from outside: a discarded value (`is_discarded()`) when the text is
/// malformed or nests arrays and objects deeper than `kMaxJsonDepth`.
nlohmann::json parse_json(std::string_view text);

/// Whether the text is valid UTF-8 without NUL characters: what may be stored or printed as text.
bool is_clean_text(std::string_view text);

}  // namespace banterly
