/*
 * Reads typed fields from JSON request bodies and ends the request with a 400 through `refuse`
 * whenever a field has the wrong type or a required one is missing. The required_ readers are
 * built on the optional_ ones, and required_id adds the id shape check on top of required_text.
 */
#include "chat/service/body.hpp"

#include "backend/util/json.hpp"
#include "chat/service/refusal.hpp"

namespace banterly::chat {

using nlohmann::json;

namespace {

const json* find(const json& body, std::string_view key) {
  auto it = body.find(std::string(key));
  // A null value counts as absent, so optional fields may be sent as null and required ones refuse
  // null like a missing field.
  if (it == body.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

json parse_body(std::string_view text) {
  // A body that is empty or holds only spaces, tabs and line breaks reads as {}.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return json::object();
  auto parsed = parse_json(text);
  if (parsed.is_discarded() || !parsed.is_object()) {
    refuse(rules::bad_request("Send a JSON object."));
  }
  return parsed;
}

std::string required_text(const json& body, std::string_view key) {
  auto value = optional_text(body, key);
  if (!value) refuse(rules::bad_request("Send " + std::string(key) + "."));
  return *value;
}

std::optional<std::string> optional_text(const json& body, std::string_view key) {
  const json* v = find(body, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) refuse(rules::bad_request(std::string(key) + " must be text."));
  return v->get<std::string>();
}

bool required_bool(const json& body, std::string_view key) {
  auto value = optional_bool(body, key);
  if (!value) refuse(rules::bad_request("Send " + std::string(key) + "."));
  return *value;
}

std::optional<bool> optional_bool(const json& body, std::string_view key) {
  const json* v = find(body, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) refuse(rules::bad_request(std::string(key) + " must be true or false."));
  return v->get<bool>();
}

bool is_id(std::string_view text) {
  // For example, "abc-1_2" passes, while "" or a 65-character text fails, and so does any byte
  // outside ASCII letters, digits, "-" and "_".
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string required_id(const json& body, std::string_view key) {
  auto text = required_text(body, key);
  if (!is_id(text)) refuse(rules::bad_request(std::string(key) + " must be an id."));
  return text;
}

}  // namespace banterly::chat
