#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hearthkit/result.hpp"

namespace hearthkit {

/// Permission to invoke one operation of one shell service from one window.
struct CommandGrant {
  std::string service;    ///< e.g. "window", "notification"
  std::string operation;  ///< e.g. "is_maximized"
  std::string window = "main";
};

/// Limits one text argument of a granted operation to values matching one of the patterns,
/// where "*" stands for any run of characters (e.g. "https://*").
struct ArgumentScope {
  std::string service;
  std::string operation;
  std::string argument;
  std::vector<std::string> allow;
};

/// Where an invocation comes from: which window, and whether it shows the built-in content.
struct Caller {
  std::string window;
  bool builtin_content = false;
};

/// True when `text` matches `pattern`, in which "*" matches any run of characters.
bool glob_matches(std::string_view pattern, std::string_view text);

/// The operations windows may invoke; everything not listed is refused.
class PermissionTable {
 public:
  PermissionTable() = default;
  explicit PermissionTable(std::vector<CommandGrant> grants, std::vector<ArgumentScope> scopes = {})
      : grants_(std::move(grants)), scopes_(std::move(scopes)) {}

  /// Refuses unless the caller shows built-in content, holds a grant for the operation and every
  /// scoped argument lies inside its scope.
  [[nodiscard]] Status check(const Caller& caller, std::string_view service,
                             std::string_view operation,
                             const nlohmann::json& args = nlohmann::json::object()) const;

  [[nodiscard]] const std::vector<CommandGrant>& grants() const { return grants_; }
  [[nodiscard]] const std::vector<ArgumentScope>& scopes() const { return scopes_; }

 private:
  std::vector<CommandGrant> grants_;
  std::vector<ArgumentScope> scopes_;
};

}  // namespace hearthkit
