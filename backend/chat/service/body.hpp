#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace banterly::chat {

// Reading the fields of a JSON request body. A field of the wrong type ends the request with a
// 400 that names the field, so handlers only ever see the types they asked for.

/// Parses a request body: empty reads as {}, anything but a JSON object is refused (400).
nlohmann::json parse_body(std::string_view text);

/// A text field that must be present.
std::string required_text(const nlohmann::json& body, std::string_view key);

/// A text field that may be missing or null.
std::optional<std::string> optional_text(const nlohmann::json& body, std::string_view key);

/// A true/false field that must be present.
bool required_bool(const nlohmann::json& body, std::string_view key);

/// A true/false field that may be missing or null.
std::optional<bool> optional_bool(const nlohmann::json& body, std::string_view key);

/// An id field (text, 1-64 characters of letters, digits, "-" and "_") that must be present.
std::string required_id(const nlohmann::json& body, std::string_view key);

/// True when the text has the shape of an id as `required_id` accepts it.
bool is_id(std::string_view text);

}  // namespace banterly::chat
