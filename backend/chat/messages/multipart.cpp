/*
 * Parses multipart/form-data request bodies. form_boundary accepts only that media type and takes
 * its boundary through header_param, which parse_form also uses for each part's
 * Content-Disposition parameters. parse_form walks the body from one delimiter to the next, reads
 * each part's header lines, and refuses the whole body when a part has no named form-data
 * disposition or no closing delimiter. Each part's data is a view into the body, so the body must
 * outlive the parts.
 */
#include "chat/messages/multipart.hpp"

#include <algorithm>
#include <cctype>

namespace banterly::chat::messages {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `key` among the "; key=value" parameters of a header, quotes removed.
std::optional<std::string> header_param(std::string_view header, std::string_view key) {
  // Parameters begin after the first ';', so the leading value (such as the media type) is never
  // matched as a key.
  std::size_t pos = header.find(';');
  while (pos != std::string_view::npos) {
    std::size_t start = pos + 1;
    std::size_t eq = header.find('=', start);
    if (eq == std::string_view::npos) return std::nullopt;
    auto name = lower(trim(header.substr(start, eq - start)));
    std::string value;
    std::size_t next;
    // A quoted value drops its quotes, and a backslash keeps the next character literally, so
    // name="a\"b" yields a"b. A quote that never closes refuses the whole header.
    if (eq + 1 < header.size() && header[eq + 1] == '"') {
      std::size_t i = eq + 2;
      while (i < header.size() && header[i] != '"') {
        if (header[i] == '\\' && i + 1 < header.size()) ++i;
        value.push_back(header[i++]);
      }
      if (i >= header.size()) return std::nullopt;
      next = header.find(';', i);
    } else {
      // An unquoted value runs to the next ';' (or the end) and is trimmed of spaces and tabs.
      next = header.find(';', eq);
      value = std::string(trim(header.substr(eq + 1, next == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : next - eq - 1)));
    }
    // Names are lowercased before comparing, so `key` must be lowercase, and the first match wins.
    if (name == key) return value;
    pos = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> form_boundary(std::string_view content_type) {
  auto semi = content_type.find(';');
  if (lower(trim(content_type.substr(0, semi))) != "multipart/form-data") return std::nullopt;
  auto b = header_param(content_type, "boundary");
  // Only a boundary of 1 to 70 characters is accepted.
  if (!b || b->empty() || b->size() > 70) return std::nullopt;
  return b;
}

std::optional<std::vector<FormPart>> parse_form(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<FormPart> parts;
  // Anything before the first delimiter is skipped as preamble.
  auto pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += delimiter.size();
  while (true) {
    // After a delimiter, "--" ends the form and returns the parts so far, ignoring any text after
    // it; CRLF starts a part; anything else is malformed.
    if (body.substr(pos, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    auto headers_end = body.find("\r\n\r\n", pos);
    if (headers_end == std::string_view::npos) return std::nullopt;
    FormPart part;
    bool named = false;
    auto headers = body.substr(pos, headers_end - pos);
    std::size_t line_start = 0;
    // Lines without a colon and unknown headers are ignored.
    while (line_start <= headers.size()) {
      auto line_end = headers.find("\r\n", line_start);
      auto line = headers.substr(line_start, line_end == std::string_view::npos
                                                 ? std::string_view::npos
                                                 : line_end - line_start);
      auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        auto name = lower(trim(line.substr(0, colon)));
        auto value = trim(line.substr(colon + 1));
        if (name == "content-disposition") {
          if (lower(value.substr(0, value.find(';'))) != "form-data") return std::nullopt;
          auto n = header_param(value, "name");
          if (!n) return std::nullopt;
          part.name = *n;
          named = true;
          part.filename = header_param(value, "filename");
        } else if (name == "content-type") {
          part.content_type = std::string(value);
        }
      }
      if (line_end == std::string_view::npos) break;
      line_start = line_end + 2;
    }
    if (!named) return std::nullopt;
    auto data_start = headers_end + 4;
    // The CRLF before the next delimiter belongs to the delimiter, so in
    // "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nhi\r\n--b--" part x holds just
    // "hi".
    auto next = body.find("\r\n" + delimiter, data_start);
    if (next == std::string_view::npos) return std::nullopt;
    part.data = body.substr(data_start, next - data_start);
    parts.push_back(std::move(part));
    // Leaves pos just past the delimiter, where the next round expects "--" or CRLF.
    pos = next + 2 + delimiter.size();
  }
}

}  // namespace banterly::chat::messages
