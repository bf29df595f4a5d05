/*
 * Does path arithmetic on '/'-separated strings and maps named base directories to locations taken
 * from the XDG environment variables, HOME and the user-dirs.dirs file. normalize_path is the
 * core: join_paths, dirname_of, basename_of, extension_of and base_directory all pass their
 * results through it. PathService exposes these as operations, using the app's identifier to build
 * the app-specific directories. Only the directory lookups and resolve read the environment, files
 * or working directory; the rest is pure string work.
 */
#include "hearthkit/services/path.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "hearthkit/app.hpp"

namespace hearthkit {
namespace {

// Unset and empty variables both come back as an empty text.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string home() { return environment("HOME"); }

// An XDG base directory: the variable when it holds an absolute path, else the default.
std::string xdg(const char* variable, const std::string& fallback) {
  const std::string value = environment(variable);
  // A relative or empty value falls back, e.g. XDG_CONFIG_HOME=config is ignored in favour of the
  // default.
  return !value.empty() && value.front() == '/' ? value : fallback;
}

// A user directory from ~/.config/user-dirs.dirs, e.g. XDG_DOCUMENTS_DIR="$HOME/Documents".
std::optional<std::string> user_directory(const std::string& key) {
  // A missing file yields no lines, so the lookup ends with nullopt.
  std::ifstream in(xdg("XDG_CONFIG_HOME", home() + "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(key + "=\"") || !line.ends_with('"')) continue;
    // Drops the key, the =" and the closing quote, leaving the text between the quotes; only a
    // leading $HOME is then expanded.
    std::string value = line.substr(key.size() + 2, line.size() - key.size() - 3);
    if (value.starts_with("$HOME")) value = home() + value.substr(5);
    return normalize_path(value);
  }
  return std::nullopt;
}

Result<std::vector<std::string>> string_list_argument(const Invocation& invocation,
                                                      const std::string& key) {
  // Every failure, including a single non-string element, reports the same message.
  const auto error = [&] {
    return Error{"invalid args `" + key + "` for command `" + invocation.name +
                 "`: expected a list of strings"};
  };
  if (!invocation.args.is_object() || !invocation.args.contains(key)) return error();
  const Json& list = invocation.args.at(key);
  if (!list.is_array()) return error();
  std::vector<std::string> pieces;
  for (const auto& piece : list) {
    if (!piece.is_string()) return error();
    pieces.push_back(piece.get<std::string>());
  }
  return pieces;
}

std::string current_directory() {
  std::error_code error;
  const auto cwd = std::filesystem::current_path(error);
  return error ? "/" : cwd.string();
}

}  // namespace

std::string normalize_path(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts from repeated or trailing slashes and "." parts vanish, so "a//b/./" becomes
    // "a/b".
    if (part.empty() || part == ".") continue;
    // A ".." cancels the previous part; with nothing to cancel it is kept on a relative path and
    // dropped on an absolute one, so "a/../../b" gives "../b" and "/../x" gives "/x".
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // An empty result, as from "" or "a/..", is reported as ".".
  return out.empty() ? "." : out;
}

std::string join_paths(const std::vector<std::string>& pieces) {
  std::string joined;
  // Empty pieces are skipped, and an absolute later piece does not restart the path: {"a", "/b"}
  // gives "a/b".
  for (const auto& piece : pieces) {
    if (piece.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += piece;
  }
  return normalize_path(joined);
}

std::string dirname_of(std::string_view path) {
  std::string normal = normalize_path(path);
  if (normal == "/") return normal;
  const auto slash = normal.rfind('/');
  if (slash == std::string::npos) return ".";
  // E.g. "/a" gives "/", "a" gives "." and "a/b/" gives "a".
  return slash == 0 ? "/" : normal.substr(0, slash);
}

std::string basename_of(std::string_view path, std::string_view suffix) {
  const std::string normal = normalize_path(path);
  if (normal == "/") return "";
  std::string base = normal.substr(normal.rfind('/') + 1);
  // The suffix is removed only when something remains, so ".txt" with suffix ".txt" stays ".txt"
  // while "x.txt" gives "x".
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
    base.resize(base.size() - suffix.size());
  }
  return base;
}

std::string extension_of(std::string_view path) {
  const std::string base = basename_of(path);
  const auto dot = base.rfind('.');
  // A dot at the start marks a hidden name, not an extension: ".bashrc" gives "" and "a.tar.gz"
  // gives "gz".
  return dot == std::string::npos || dot == 0 ? "" : base.substr(dot + 1);
}

std::optional<std::string> base_directory(std::string_view name, std::string_view identifier) {
  const std::string h = home();
  const std::string config = xdg("XDG_CONFIG_HOME", h + "/.config");
  const std::string data = xdg("XDG_DATA_HOME", h + "/.local/share");
  const std::string cache = xdg("XDG_CACHE_HOME", h + "/.cache");
  const std::string id(identifier);
  static const std::map<std::string_view, const char*> kUserDirs{
      {"desktop", "XDG_DESKTOP_DIR"},    {"document", "XDG_DOCUMENTS_DIR"},
      {"download", "XDG_DOWNLOAD_DIR"},  {"audio", "XDG_MUSIC_DIR"},
      {"picture", "XDG_PICTURES_DIR"},   {"video", "XDG_VIDEOS_DIR"},
      {"public", "XDG_PUBLICSHARE_DIR"}, {"template", "XDG_TEMPLATES_DIR"}};
  // User directories come only from user-dirs.dirs, so a name missing there yields nullopt rather
  // than a default.
  if (const auto user = kUserDirs.find(name); user != kUserDirs.end()) {
    return user_directory(user->second);
  }
  // Built on each call from the current environment; with HOME unset, "home" is empty and yields
  // nullopt, while "config" still becomes "/.config".
  const std::map<std::string_view, std::string> dirs{
      {"home", h},
      {"config", config},
      {"data", data},
      {"local_data", data},
      {"cache", cache},
      {"temp", xdg("TMPDIR", "/tmp")},
      {"runtime", environment("XDG_RUNTIME_DIR")},
      {"app_config", config + "/" + id},
      {"app_data", data + "/" + id},
      {"app_local_data", data + "/" + id},
      {"app_cache", cache + "/" + id},
      {"app_log", data + "/" + id + "/logs"},
  };
  const auto dir = dirs.find(name);
  if (dir == dirs.end() || dir->second.empty()) return std::nullopt;
  return normalize_path(dir->second);
}

bool PathService::handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
                         const Responder& responder) {
  if (operation == "resolve_directory") {
    auto directory = string_argument(invocation, "directory");
    auto path = optional_string_argument(invocation, "path");
    if (!directory || !path) {
      responder.reject((!directory ? directory.error() : path.error()).message);
      return true;
    }
    const auto base = base_directory(*directory, app.context().manifest.identity.identifier);
    if (!base) {
      responder.reject("unknown base directory `" + *directory + "`");
    } else {
      // A given path is appended with join_paths, so a leading '/' in it does not replace the
      // base.
      responder.resolve(path->has_value() ? join_paths({*base, **path}) : *base);
    }
    return true;
  }
  if (operation == "resolve" || operation == "join") {
    auto pieces = string_list_argument(invocation, "paths");
    if (!pieces) {
      responder.reject(pieces.error().message);
      return true;
    }
    if (operation == "resolve") {
      std::string resolved = current_directory();
      for (const auto& piece : *pieces) {
        // Unlike join, an absolute piece restarts the path: ["a", "/b", "c"] gives "/b/c", and a
        // relative start is taken from the working directory.
        resolved = piece.starts_with('/') ? piece : resolved + "/" + piece;
      }
      responder.resolve(normalize_path(resolved));
    } else {
      responder.resolve(join_paths(*pieces));
    }
    return true;
  }
  if (operation != "normalize" && operation != "dirname" && operation != "extname" &&
      operation != "basename" && operation != "is_absolute") {
    return false;
  }
  auto path = string_argument(invocation, "path");
  if (!path) {
    responder.reject(path.error().message);
    return true;
  }
  if (operation == "normalize") {
    responder.resolve(normalize_path(*path));
  } else if (operation == "dirname") {
    responder.resolve(dirname_of(*path));
  } else if (operation == "extname") {
    responder.resolve(extension_of(*path));
  } else if (operation == "is_absolute") {
    // Purely a leading-slash test; the path is neither normalized nor checked.
    responder.resolve(path->starts_with('/'));
  } else {
    auto ext = optional_string_argument(invocation, "ext");
    if (!ext) {
      responder.reject(ext.error().message);
    } else {
      responder.resolve(basename_of(*path, ext->value_or("")));
    }
  }
  return true;
}

}  // namespace hearthkit
