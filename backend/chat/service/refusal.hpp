#pragma once

#include <exception>
#include <utility>

#include "chat/rules/verdict.hpp"

namespace banterly::chat {

/// A refusal on its way out of a handler. It ends the request (and rolls back the write in
/// progress); the route wrapper answers it with its status and {"error": "..."} body.
class Refused : public std::exception {
 public:
  explicit Refused(rules::Refusal refusal) : refusal_(std::move(refusal)) {}
  [[nodiscard]] const rules::Refusal& refusal() const { return refusal_; }
  [[nodiscard]] const char* what() const noexcept override { return refusal_.error.c_str(); }

 private:
  rules::Refusal refusal_;
};

/// Ends the request with `refusal`.
[[noreturn]] inline void refuse(rules::Refusal refusal) { throw Refused(std::move(refusal)); }

/// Ends the request unless the rule allowed the action.
inline void require(const rules::Verdict& verdict) {
  if (!verdict) refuse(verdict.refusal());
}

/// The checked value, or ends the request with the check's refusal.
template <class T>
T accept(rules::Checked<T> checked) {
  if (!checked) refuse(checked.refusal());
  return std::move(checked).value();
}

}  // namespace banterly::chat
