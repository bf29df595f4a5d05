#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hearthkit {

/// What the application says about itself.
struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;  ///< reverse-domain id; names the per-user data folders too
  std::string package_name;
  std::string description;
};

/// One window the shell creates at start-up.
struct WindowDefinition {
  std::string label;
  std::string content = "index.html";
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool resizable = true;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool fullscreen = false;
  bool maximized = false;
  /// When off, files dropped on the window reach the page as ordinary web drag events.
  bool shell_file_drop = false;
  bool zoom_hotkeys = false;
};

/// Settings of the updater service.
struct UpdaterSettings {
  std::vector<std::string> endpoints;  ///< templates with {{target}}, {{arch}}, …
  std::string pubkey;                  ///< Base64 of a minisign public key file
};

/// Everything the shell reads about the application at start-up.
struct Manifest {
  Identity identity;
  std::vector<WindowDefinition> windows;
  std::vector<std::string> deep_link_schemes;
  UpdaterSettings updater;
  std::string production_policy;   ///< CSP for the built-in content
  std::string development_policy;  ///< CSP when the content comes from the dev server
  std::optional<std::string> dev_url;
  /// Load the windows from `dev_url` (which then serves the page under the development policy)
  /// instead of the built-in files; for working on the UI only.
  bool use_dev_url = false;
  /// Small RGBA image (32 × 32) used as the default window icon.
  std::string default_icon_png;
};

}  // namespace hearthkit
