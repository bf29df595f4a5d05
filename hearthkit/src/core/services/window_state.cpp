/*
 * Keeps each window's position, size and state flags across runs in a JSON file in the user data
 * folder. init loads the file into states_ and records its text. States are then applied to each
 * window as window_created sees it, and every later state change updates states_ and saves.
 * exiting records all windows once more before a final save. save writes only when the serialized
 * text differs from the last successful write, using a temporary file and a rename. The commands
 * let the page save chosen flag groups or restore one window by label.
 */
#include "hearthkit/services/window_state.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hearthkit {
namespace {

// Sizes beyond this are damage, not a window someone left behind.
constexpr int kMaxExtent = 100000;

// True when the bit for flag is set in flags.
bool has(unsigned flags, StateFlags flag) { return (flags & static_cast<unsigned>(flag)) != 0; }

// One missing or mistyped key drops the whole entry. Coordinates must lie within ±kMaxExtent and
// sizes must be positive, so x 200000 or width 0 rejects the entry.
std::optional<WindowGeometry> parse_entry(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  WindowGeometry g;
  for (auto [key, field] : {std::pair{"x", &g.x}, std::pair{"y", &g.y},
                            std::pair{"width", &g.width}, std::pair{"height", &g.height}}) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<long long>();
    // The range check runs before the cast, so the value always fits in an int.
    if (value < -kMaxExtent || value > kMaxExtent) return std::nullopt;
    *field = static_cast<int>(value);
  }
  if (g.width <= 0 || g.height <= 0) return std::nullopt;
  for (auto [key, field] :
       {std::pair{"maximized", &g.maximized}, std::pair{"visible", &g.visible},
        std::pair{"decorated", &g.decorated}, std::pair{"fullscreen", &g.fullscreen}}) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_boolean()) return std::nullopt;
    *field = it->get<bool>();
  }
  return g;
}

// Absent or null means every group. Other values must be integers from 0 to 0xFFFFFFFF, and bits
// outside All are masked off rather than refused.
Result<unsigned> flags_argument(const Invocation& invocation) {
  const auto it = invocation.args.find("flags");
  if (it == invocation.args.end() || it->is_null()) return static_cast<unsigned>(StateFlags::All);
  if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 0xFFFFFFFFLL) {
    return Error{"invalid args `flags` for command `" + invocation.name +
                 "`: expected a whole number"};
  }
  return static_cast<unsigned>(it->get<long long>()) & static_cast<unsigned>(StateFlags::All);
}

}  // namespace

WindowStates parse_window_states(std::string_view text) {
  const Json json = Json::parse(text, nullptr, false);
  WindowStates states;
  // Anything that is not a JSON object gives an empty map. Bad entries are skipped one by one and
  // the rest are kept.
  if (!json.is_object()) return states;
  for (const auto& [label, entry] : json.items()) {
    if (auto geometry = parse_entry(entry)) states.emplace(label, *geometry);
  }
  return states;
}

std::string serialize_window_states(const WindowStates& states) {
  Json json = Json::object();
  for (const auto& [label, g] : states) {
    json[label] = {{"x", g.x},
                   {"y", g.y},
                   {"width", g.width},
                   {"height", g.height},
                   {"maximized", g.maximized},
                   {"visible", g.visible},
                   {"decorated", g.decorated},
                   {"fullscreen", g.fullscreen}};
  }
  // save compares this exact text with the last one written, so any change to the layout here
  // causes a rewrite.
  return json.dump(2) + "\n";
}

// Only the selected groups are copied from source; every other field of target keeps its value.
void apply_flags(WindowGeometry& target, const WindowGeometry& source, unsigned flags) {
  if (has(flags, StateFlags::Size)) {
    target.width = source.width;
    target.height = source.height;
  }
  if (has(flags, StateFlags::Position)) {
    target.x = source.x;
    target.y = source.y;
  }
  if (has(flags, StateFlags::Maximized)) target.maximized = source.maximized;
  if (has(flags, StateFlags::Visible)) target.visible = source.visible;
  if (has(flags, StateFlags::Decorations)) target.decorated = source.decorated;
  if (has(flags, StateFlags::Fullscreen)) target.fullscreen = source.fullscreen;
}

std::filesystem::path user_data_dir(std::string_view identifier, const char* xdg_data_home,
                                    const char* home) {
  std::filesystem::path base;
  // XDG_DATA_HOME counts only when it is an absolute path. Otherwise HOME/.local/share is used, or
  // /.local/share when HOME is unset.
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    base = xdg_data_home;
  } else {
    base = std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share";
  }
  return base / std::string(identifier);
}

Status write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Error{"cannot create " + path.parent_path().string() + ": " + error.message()};
  // The temporary file sits beside the target, so the rename stays within one directory.
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Error{"cannot write " + path.string() + ": " + std::strerror(errno)};
  bool written = true;
  // Short writes are continued and EINTR is retried. A return of 0 counts as failure, which keeps
  // the loop from spinning.
  for (std::size_t done = 0; done < contents.size() && written;) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // fsync runs before the rename, so the new name never points at contents still unwritten.
  written = written && ::fsync(fd) == 0;
  // errno is saved before close, which may overwrite it.
  const int saved_errno = errno;
  ::close(fd);
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // A write failure reports the saved errno, and a rename failure reports errno from rename.
    const int cause = written ? errno : saved_errno;
    ::unlink(temporary.c_str());
    return Error{"cannot write " + path.string() + ": " + std::strerror(cause)};
  }
  return success();
}

Status WindowStateService::init(AppHandle& app) {
  // A directory set beforehand is kept; otherwise it comes from the manifest identifier and the
  // environment.
  if (!directory_) {
    directory_ = user_data_dir(app.context().manifest.identity.identifier,
                               std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  }
  std::ifstream in(path(), std::ios::binary);
  // A missing file leaves no saved states and still succeeds. Keeping the loaded text lets an
  // unchanged state skip the next write.
  if (in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    states_ = parse_window_states(text);
    last_written_ = text;
  }
  return success();
}

void WindowStateService::window_created(AppHandle& /*app*/, WindowHandle& window) {
  // Only windows whose label has a saved entry are moved, and every flag group is restored.
  if (const auto it = states_.find(window.label()); it != states_.end()) {
    WindowGeometry geometry = window.geometry();
    apply_flags(geometry, it->second, static_cast<unsigned>(StateFlags::All));
    window.apply_geometry(geometry);
  }
  window.on_state_changed([this, &window] {
    remember(window);
    (void)save();  // a failed write keeps the state in memory for the next attempt
  });
}

void WindowStateService::remember(WindowHandle& window) {
  const WindowGeometry now = window.geometry();
  // The first record of a label takes everything, even while the window is maximised.
  auto [it, inserted] = states_.try_emplace(window.label(), now);
  if (inserted) return;
  WindowGeometry& kept = it->second;
  // A maximised or full-screen window keeps the size and place it had before, so that leaving
  // that state after a restart returns to them.
  unsigned flags = static_cast<unsigned>(StateFlags::All);
  // For example, a window kept at 800x600 at (10,10) that is then maximised to 1920x1080 stays
  // 800x600 at (10,10) with maximized set.
  if (now.maximized || now.fullscreen) {
    flags &=
        ~(static_cast<unsigned>(StateFlags::Size) | static_cast<unsigned>(StateFlags::Position));
  }
  apply_flags(kept, now, flags);
}

Status WindowStateService::save() {
  std::string text = serialize_window_states(states_);
  // last_written_ changes only after a successful write, so a failed write is retried by the next
  // save.
  if (text == last_written_) return success();
  auto status = write_file_atomically(path(), text);
  if (status) last_written_ = std::move(text);
  return status;
}

void WindowStateService::exiting(AppHandle& app) {
  for (auto* window : app.windows()) remember(*window);
  (void)save();  // nothing is left to report a failure to at exit
}

bool WindowStateService::handle(std::string_view operation, const Invocation& invocation,
                                AppHandle& app, const Responder& responder) {
  if (operation == "filename") {
    responder.resolve(std::string(kFileName));
    return true;
  }
  if (operation != "save_window_state" && operation != "restore_state") return false;
  auto flags = flags_argument(invocation);
  if (!flags) {
    responder.reject(flags.error().message);
    return true;
  }
  // A window seen for the first time is stored with all of its current geometry, whatever the
  // flags say. Existing entries change only in the flagged groups, with no exception for maximised
  // windows.
  if (operation == "save_window_state") {
    for (auto* window : app.windows()) {
      WindowGeometry now = window->geometry();
      auto& kept = states_.try_emplace(window->label(), now).first->second;
      apply_flags(kept, now, *flags);
    }
    auto status = save();
    if (!status) {
      responder.reject(status.error().message);
    } else {
      responder.resolve(nullptr);
    }
    return true;
  }
  auto label = string_argument(invocation, "label");
  if (!label) {
    responder.reject(label.error().message);
    return true;
  }
  WindowHandle* window = app.window(*label);
  const auto it = states_.find(*label);
  // An unknown window or a label with no saved state is not an error, and the command still
  // resolves with null.
  if (window != nullptr && it != states_.end()) {
    WindowGeometry geometry = window->geometry();
    apply_flags(geometry, it->second, *flags);
    window->apply_geometry(geometry);
  }
  responder.resolve(nullptr);
  return true;
}

}  // namespace hearthkit
