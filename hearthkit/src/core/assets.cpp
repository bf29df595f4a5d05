/*
 * Serves the page's built-in assets from a table of Brotli-compressed entries. lookup_asset
 * percent-decodes the request path, tries a few candidate keys that end in a fallback to
 * /index.html, and decompresses the entry it finds. It then picks a content type from the key's
 * extension or the first bytes. For HTML pages it rewrites the given Content-Security-Policy so
 * that its script-src allows the table's script hashes. The policy is parsed into directives and
 * written back with single spaces and "; " separators, so whitespace from the input policy is not
 * preserved.
 */
#include "hearthkit/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace hearthkit {
namespace {

// Value of one hexadecimal digit in either case; -1 tells percent_decode that the escape is not
// valid.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence starting at `i`, or 0 when it is malformed.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t length = 0;
  unsigned min_code = 0;
  unsigned code = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, min_code = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min_code = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min_code = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  // A lead byte whose sequence would run past the end counts as malformed, so a string cut in the
  // middle of a character ends in a replacement.
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    code = (code << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past the
  // Unicode range and UTF-16 surrogate halves, so only shortest encodings of scalar values pass.
  if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Copies valid sequences and writes U+FFFD for each byte that cannot start one, then resumes at
// the next byte: a trailing "E2 82" gives two replacements, one for the cut lead byte and one for
// the stray continuation byte.
std::string replace_invalid_utf8(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_sequence_length(s, i);
    if (n == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Strips spaces, tabs, CR and LF from both ends; a string that is all blanks becomes empty.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// One policy directive: its name as written and its source words in order.
struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// Splits on ';' and then on spaces or tabs: the first word names the directive and the rest are
// its sources. Empty segments, as in "a;;b" or after a trailing ';', are skipped, and repeated
// directives are kept as separate entries.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  while (!policy.empty()) {
    const auto end = policy.find(';');
    const std::string_view part = trim(policy.substr(0, end));
    policy = end == std::string_view::npos ? std::string_view{} : policy.substr(end + 1);
    if (part.empty()) continue;
    Directive directive;
    std::string_view rest = part;
    while (!rest.empty()) {
      const auto space = rest.find_first_of(" \t");
      const std::string_view word = rest.substr(0, space);
      if (!word.empty()) {
        if (directive.name.empty()) {
          directive.name = std::string(word);
        } else {
          directive.sources.emplace_back(word);
        }
      }
      rest = space == std::string_view::npos ? std::string_view{} : trim(rest.substr(space));
    }
    directives.push_back(std::move(directive));
  }
  return directives;
}

// Writes each directive as "name src src", joined by "; "; a directive without sources is written
// as just its name.
std::string format_policy(const std::vector<Directive>& directives) {
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources) out += " " + source;
  }
  return out;
}

}  // namespace

// Returns the first entry whose key equals the given key exactly, or nullptr.
const AssetEntry* AssetTable::find(std::string_view key) const {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [key](const AssetEntry& entry) { return entry.key == key; });
  return it == entries.end() ? nullptr : &*it;
}

// Decodes %XX escapes that have two hex digits of either case; a '%' without them stays as is
// ("%zz" stays "%zz", "a%20b" becomes "a b"). An escaped "%2F" becomes a real '/', and escaped
// bytes that do not form valid UTF-8 come back as U+FFFD.
std::string percent_decode(std::string_view path) {
  std::string raw;
  raw.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      const int hi = hex_value(path[i + 1]);
      const int lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        raw += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    raw += path[i];
  }
  return replace_invalid_utf8(raw);
}

// Matches a case-sensitive suffix of the key in table order, so "logo.PNG" falls through to
// sniffing. From the bytes alone, only HTML markup, the WOFF2 signature and the PNG signature are
// recognised.
std::string content_type_for(std::string_view key, std::string_view bytes) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".json", "application/json"},
      {".ico", "image/x-icon"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(key, extension)) return std::string(type);
  }
  // No known extension: sniff the few kinds a page could plausibly ask for.
  if (trim(bytes).starts_with("<!") || trim(bytes).starts_with("<html")) return "text/html";
  if (bytes.starts_with("wOF2")) return "font/woff2";
  if (bytes.starts_with("\x89PNG")) return "image/png";
  return "application/octet-stream";
}

// Adds each hash once to the first script-src directive and puts 'self' at its front when it is
// missing; when there is no script-src, it appends one that starts with 'self'. Example:
// "default-src 'self'" with hash H becomes "default-src 'self'; script-src 'self' H". With no
// hashes the policy is only reformatted, and no script-src is added.
std::string policy_with_script_hashes(std::string_view policy,
                                      const std::vector<std::string>& hashes) {
  auto directives = parse_policy(policy);
  if (hashes.empty()) return format_policy(directives);
  auto script = std::find_if(directives.begin(), directives.end(),
                             [](const Directive& d) { return d.name == "script-src"; });
  if (script == directives.end()) {
    directives.push_back({"script-src", {"'self'"}});
    script = std::prev(directives.end());
  } else if (std::find(script->sources.begin(), script->sources.end(), "'self'") ==
             script->sources.end()) {
    script->sources.insert(script->sources.begin(), "'self'");
  }
  for (const auto& hash : hashes) {
    if (std::find(script->sources.begin(), script->sources.end(), hash) == script->sources.end()) {
      script->sources.push_back(hash);
    }
  }
  return format_policy(directives);
}

// Hands the whole input to the decoder and collects output in 64 KiB rounds, appending what each
// round produced before it looks at the status. The unique_ptr frees the decoder on every return.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr),
                  &BrotliDecoderDestroyInstance);
  if (!decoder) return Error{"unable to create the Brotli decoder"};
  std::string out;
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::array<std::uint8_t, 64 * 1024> buffer{};
  for (;;) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    if (status == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // NEEDS_MORE_INPUT after all input has been handed over means the stream ended early; any
    // other status returns the decoder's own error text.
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return Error{"truncated Brotli stream"};
    return Error{BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))};
  }
}

// Example: "/about/" loses its trailing slash, then "/about", "/about.html" and
// "/about/index.html" are tried before the fallback "/index.html". An unknown path therefore
// serves the index page, and "asset not found" arises only when the table has no /index.html.
Result<AssetResponse> lookup_asset(const AssetTable& table, std::string_view request_path,
                                   std::optional<std::string_view> policy) {
  // Only one trailing slash is removed, and before decoding, so a final encoded %2F is kept.
  if (ends_with(request_path, "/")) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  // A request for "/" or "" maps to index.html; otherwise one leading slash is dropped because
  // every candidate adds its own.
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html",
                                              "/" + path + "/index.html", "/index.html"};
  const AssetEntry* entry = nullptr;
  for (const auto& candidate : candidates) {
    if ((entry = table.find(candidate)) != nullptr) break;
  }
  if (entry == nullptr) return Error{"asset not found"};

  // An entry that fails to decompress is an error naming its key; no later candidate is tried.
  auto bytes = brotli_decompress(entry->compressed);
  if (!bytes)
    return Error{"corrupt built-in asset " + std::string(entry->key) + ": " +
                 bytes.error().message};

  AssetResponse response;
  response.key = std::string(entry->key);
  response.content_type = content_type_for(entry->key, *bytes);
  response.bytes = std::move(*bytes);
  // Only keys ending in .html get a policy, and only when the caller passed one. The hashes are
  // the table-wide ones plus those listed for this exact key, so the index fallback carries the
  // index page's hashes.
  if (ends_with(response.key, ".html") && policy) {
    std::vector<std::string> hashes = table.global_script_hashes;
    for (const auto& [page, page_hashes] : table.page_script_hashes) {
      if (page == response.key) hashes.insert(hashes.end(), page_hashes.begin(), page_hashes.end());
    }
    response.content_security_policy = policy_with_script_hashes(*policy, hashes);
  }
  return response;
}

}  // namespace hearthkit
