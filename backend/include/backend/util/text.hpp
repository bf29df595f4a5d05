#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace banterly {

/// Ordered name/value pairs of a query string or form body, percent-decoded.
using Params = std::vector<std::pair<std::string, std::string>>;

/// Decodes %XX escapes (and '+' as a space when `plus_is_space`); nullopt on a broken escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

/// Encodes everything outside the unreserved set of RFC 3986.
std::string percent_encode(std::string_view text);

/// Parses "a=1&b=2" into pairs; nullopt when an escape is broken.
std::optional<Params> parse_query(std::string_view query);

/// The first value named `name`, if any.
std::optional<std::string> param(const Params& params, std::string_view name);

/// Escapes text for HTML element content and attribute values.
std::string html_escape(std::string_view text);

/// Lower-cases ASCII letters only.
std::string ascii_lower(std::string_view text);

/// Compares two secrets in time independent of where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace banterly
