/*
 * Provides UTF-8 helpers that count and trim text as JavaScript does. They decode to code points,
 * count UTF-16 units, trim JavaScript white space, and lower-case ASCII only. Each helper except
 * ascii_lower decodes through next_code_point, which turns each malformed byte into one U+FFFD, so
 * counts agree with a replacement-character decoding.
 */
#include "chat/rules/text.hpp"

namespace banterly::chat::rules {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing `i`; a malformed sequence consumes one byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // i must be below s.size(); every caller checks this before calling.
  unsigned char b0 = byte(i);
  std::size_t extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    // Lead bytes from 0xF8 up, and stray continuation bytes, fall through to the replacement
    // branch.
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // For a two-byte sequence at i, the bytes i and i+1 must both exist, so i + 1 must be below the
  // size.
  if (i + extra >= s.size()) {  // truncated at the end
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the continuation bytes are each decoded again and each
      // become a replacement.
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // min rejects overlong forms, the upper bound rejects values past Unicode, and the range rejects
  // encoded surrogates. An encoded surrogate's three bytes therefore count as three replacements.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return c;
}

}  // namespace

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  // Each code point takes at least one byte, so the byte count bounds the output size.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
  return out;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t n = 0;
  // Code points above 0xFFFF take a surrogate pair in UTF-16; everything else, replacements
  // included, takes one unit.
  for (std::size_t i = 0; i < text.size();) n += next_code_point(text, i) > 0xFFFF ? 2 : 1;
  return n;
}

bool is_js_space(char32_t c) {
  // Control characters from tab to carriage return, the Unicode space separators, the line and
  // paragraph separators, and the byte-order mark. The zero-width space 0x200B is outside the
  // 0x2000 to 0x200A range.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

std::string_view trim_js(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    // next is a copy of begin, so begin stays at the first non-space code point when the loop
    // breaks.
    if (!is_js_space(next_code_point(text, next))) break;
    begin = next;
  }
  // Walk forward, remembering where the last non-space code point ended.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    bool space = is_js_space(next_code_point(text, i));
    if (!space) end = i;
  }
  // If every code point is white space, begin reaches the end and end equals begin, which gives an
  // empty view into text.
  return text.substr(begin, end - begin);
}

// Only A to Z change. Bytes from 0x80 up are left alone, so UTF-8 sequences stay intact.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

}  // namespace banterly::chat::rules
