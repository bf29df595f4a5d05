#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hearthkit/app.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// The kinds of window state the service remembers, as bits (all six by default).
enum class StateFlags : unsigned {
  Size = 1U << 0U,
  Position = 1U << 1U,
  Maximized = 1U << 2U,
  Visible = 1U << 3U,
  Decorations = 1U << 4U,
  Fullscreen = 1U << 5U,
  All = (1U << 6U) - 1U,
};

/// The remembered state of each window, by label.
using WindowStates = std::map<std::string, WindowGeometry>;

/// Reads the state file's text; anything damaged (bad JSON, wrong types, silly sizes) is left
/// out, so a damaged file yields the manifest's defaults for the windows concerned.
WindowStates parse_window_states(std::string_view text);

/// Writes the state file's text.
std::string serialize_window_states(const WindowStates& states);

/// Copies into `target` the kinds of state selected by `flags` from `source`.
void apply_flags(WindowGeometry& target, const WindowGeometry& source, unsigned flags);

/// The per-user data folder of an application: $XDG_DATA_HOME (when absolute) or
/// $HOME/.local/share, followed by the identifier.
std::filesystem::path user_data_dir(std::string_view identifier, const char* xdg_data_home,
                                    const char* home);

/// Writes a file atomically: a temporary file beside it, flushed, then renamed over it.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents);

/// Remembers each window's size, position, maximised, visible, decorations and full-screen
/// state in ".window-state.json" and restores it when the window is created.
class WindowStateService final : public Service {
 public:
  static constexpr std::string_view kFileName = ".window-state.json";

  /// `directory` overrides the per-user data folder (tests).
  explicit WindowStateService(std::optional<std::filesystem::path> directory = std::nullopt)
      : directory_(std::move(directory)) {}

  [[nodiscard]] std::string_view name() const override { return "window-state"; }
  Status init(AppHandle& app) override;
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
  void window_created(AppHandle& app, WindowHandle& window) override;
  void exiting(AppHandle& app) override;

  [[nodiscard]] std::filesystem::path path() const { return *directory_ / kFileName; }

 private:
  void remember(WindowHandle& window);
  Status save();

  std::optional<std::filesystem::path> directory_;
  WindowStates states_;
  std::string last_written_;
};

}  // namespace hearthkit
