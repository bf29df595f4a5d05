#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/result.hpp"

namespace hearthkit {

/// Permission to invoke one operation of one shell service from one window.
struct CommandGrant {
  std::string service;    ///< e.g. "window", "notification"
  std::string operation;  ///< e.g. "is_maximized"
  std::string window = "main";
};

/// Where an invocation comes from: which window, and whether it shows the built-in content.
struct Caller {
  std::string window;
  bool builtin_content = false;
};

/// The operations windows may invoke; everything not listed is refused.
class PermissionTable {
 public:
  PermissionTable() = default;
  explicit PermissionTable(std::vector<CommandGrant> grants) : grants_(std::move(grants)) {}

  /// Refuses unless the caller shows built-in content and holds a grant for the operation.
  [[nodiscard]] Status check(const Caller& caller, std::string_view service,
                             std::string_view operation) const;

  [[nodiscard]] const std::vector<CommandGrant>& grants() const { return grants_; }

 private:
  std::vector<CommandGrant> grants_;
};

}  // namespace hearthkit
