#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// Removes ".", ".." and repeated separators; "" becomes ".". ".." never climbs above "/".
std::string normalize_path(std::string_view path);

/// Joins the pieces with "/" and normalises the result.
std::string join_paths(const std::vector<std::string>& pieces);

/// The parent of a path ("/a/b" → "/a", "b" → ".").
std::string dirname_of(std::string_view path);

/// The last piece of a path, without `suffix` when it ends with it.
std::string basename_of(std::string_view path, std::string_view suffix = {});

/// The extension of the last piece without its dot ("a/b.tar.gz" → "gz"); "" when none.
std::string extension_of(std::string_view path);

/// Where a named base directory lies for this user and application, following the XDG rules;
/// nullopt for an unknown name.
std::optional<std::string> base_directory(std::string_view name, std::string_view identifier);

/// The path service: base directories and plain path arithmetic.
class PathService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "path"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;
};

}  // namespace hearthkit
