/*
 * Brings the main window forward, and checks deep-link payloads before doing so. A payload counts
 * only if it is a JSON array whose entries are all strings that look like absolute URLs. The URLs
 * themselves are not acted on here.
 */
#include "focus.hpp"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace banterly {
namespace {

// An absolute URL starts with a scheme (a letter, then letters, digits, "+", "-" or ".") and ":".
bool is_absolute_url(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
  const bool scheme_ok = std::all_of(text.begin(), text.begin() + colon, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
  const bool no_space = std::none_of(text.begin(), text.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
  });
  return scheme_ok && no_space && colon + 1 < text.size();
}

}  // namespace

void focus_main(hearthkit::AppHandle& app) {
  hearthkit::WindowHandle* window = app.window(kMainWindow);
  // A null window means the main window is closed, so there is nothing to bring forward.
  if (window == nullptr) return;
  window->unminimize();
  window->show();
  window->set_focus();
}

std::optional<std::vector<std::string>> parse_url_list(std::string_view payload) {
  const auto value = nlohmann::json::parse(payload, nullptr, false);
  // Malformed JSON parses to a discarded value, which is not an array, so it is rejected without
  // an exception. An empty array is accepted and still focuses the window.
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> urls;
  for (const auto& entry : value) {
    if (!entry.is_string() || !is_absolute_url(entry.get<std::string>())) return std::nullopt;
    urls.push_back(entry.get<std::string>());
  }
  return urls;
}

void on_open_url(hearthkit::AppHandle& app, std::string_view payload) {
  if (parse_url_list(payload)) focus_main(app);
}

}  // namespace banterly
