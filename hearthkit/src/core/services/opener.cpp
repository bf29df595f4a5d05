/*
 * Opens URLs that match a glob pattern in scope_ and reveals existing files, both through the
 * injected launcher_, which reports completion to the finish callback that resolves or rejects the
 * call.
 */
#include "hearthkit/services/opener.hpp"

#include <filesystem>

#include "hearthkit/app.hpp"
#include "hearthkit/permissions.hpp"

namespace hearthkit {

Status OpenerService::in_scope(std::string_view url) const {
  // An empty scope_ matches nothing, so every URL is refused.
  for (const auto& pattern : scope_) {
    if (glob_matches(pattern, url)) return success();
  }
  return Error{"Not allowed to open url " + std::string(url)};
}

bool OpenerService::handle(std::string_view operation, const Invocation& invocation,
                           AppHandle& /*app*/, const Responder& responder) {
  const auto finish = [responder](Status status) {
    status ? responder.resolve(nullptr) : responder.reject(status.error().message);
  };
  if (operation == "open_url") {
    auto url = string_argument(invocation, "url");
    if (!url) return responder.reject(url.error().message), true;
    // Any non-null with, even one naming an application, is refused before the scope check.
    if (const auto with = invocation.args.find("with");
        with != invocation.args.end() && !with->is_null()) {
      return responder.reject("opening with a chosen application is not supported"), true;
    }
    if (auto allowed = in_scope(*url); !allowed) {
      return responder.reject(allowed.error().message), true;
    }
    launcher_->open_uri(*url, finish);
    return true;
  }
  if (operation == "reveal_item_in_dir") {
    auto path = string_argument(invocation, "path");
    if (!path) return responder.reject(path.error().message), true;
    std::error_code error;
    const std::filesystem::path file(*path);
    // Relative paths are refused, and an error while checking existence counts as a missing file.
    if (!file.is_absolute() || !std::filesystem::exists(file, error)) {
      return responder.reject("no such file: " + *path), true;
    }
    launcher_->reveal(*path, finish);
    return true;
  }
  return false;
}

}  // namespace hearthkit
