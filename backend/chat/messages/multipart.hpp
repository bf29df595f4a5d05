#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace banterly::chat::messages {

/// One field of a multipart form; `data` points into the request body.
struct FormPart {
  std::string name;
  std::optional<std::string> filename;
  std::optional<std::string> content_type;
  std::string_view data;
};

/// The boundary named by a "multipart/form-data; boundary=..." content type, if any.
std::optional<std::string> form_boundary(std::string_view content_type);

/// Splits a multipart/form-data body into its parts, in order; none when the body is malformed.
std::optional<std::vector<FormPart>> parse_form(std::string_view body, std::string_view boundary);

}  // namespace banterly::chat::messages
