#pragma once

#include <string>

#include "chat/rules/model.hpp"
#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

/// 0 for an allowed action, else the refusal's HTTP status, so tables can list one number.
inline int status_of(const Verdict& verdict) { return verdict ? 0 : verdict.refusal().status; }

/// The error text of a refusal, empty when allowed.
inline std::string error_of(const Verdict& verdict) {
  return verdict ? std::string() : verdict.refusal().error;
}

/// A role's name for test names, e.g. "admin".
inline std::string name_of(Role role) { return std::string(role_name(role)); }

}  // namespace banterly::chat::rules
