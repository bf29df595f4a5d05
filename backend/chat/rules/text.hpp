#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace banterly::chat::rules {

// Lengths and white space are measured the way the UI's JavaScript measures them, so that a
// text the UI lets through is never refused here for a different count.

/// The code points of a UTF-8 text; each byte of a broken sequence reads as U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

/// The length of a UTF-8 text in UTF-16 code units, as JavaScript's `length` counts it.
std::size_t utf16_length(std::string_view text);

/// True for the code points JavaScript's `\s` and `trim` treat as white space.
bool is_js_space(char32_t c);

/// The text without leading and trailing white space, as JavaScript's `trim` removes it.
std::string_view trim_js(std::string_view text);

/// The text with ASCII letters lower-cased and everything else kept.
std::string ascii_lower(std::string_view text);

}  // namespace banterly::chat::rules
