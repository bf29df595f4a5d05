#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/app.hpp"

namespace banterly {

/// The label of the one window.
inline constexpr std::string_view kMainWindow = "main";

/// Un-minimises, shows and focuses the main window; does nothing when it is closed.
void focus_main(hearthkit::AppHandle& app);

/// Reads a deep-link payload as a list of absolute URLs; nullopt when it is anything else.
std::optional<std::vector<std::string>> parse_url_list(std::string_view payload);

/// The deep-link listener: brings the window forward for a well-formed list of URLs.
void on_open_url(hearthkit::AppHandle& app, std::string_view payload);

}  // namespace banterly
