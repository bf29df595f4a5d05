#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace banterly::chat::rules {

/// Why the chat service turns a request down: the HTTP status and the text the UI shows.
struct Refusal {
  int status = 400;
  std::string error;

  /// The JSON body the service answers with: {"error": "..."}.
  [[nodiscard]] nlohmann::json body() const;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

/// A refusal for input the service cannot accept (400).
Refusal bad_request(std::string error);

/// A refusal for an action the caller's role does not allow (403).
Refusal forbidden(std::string error);

/// A refusal for something that is gone or that the caller may not see (404).
Refusal not_found(std::string error);

/// A refusal for an action that clashes with the current state (409).
Refusal conflict(std::string error);

/// The answer of a permission rule: allowed, or a refusal to send back.
class [[nodiscard]] Verdict {
 public:
  /// An allowed action.
  static Verdict allow() { return Verdict{}; }
  /// A refused action.
  Verdict(Refusal refusal) : refusal_(std::move(refusal)) {}  // NOLINT(google-explicit-constructor)

  /// True when the action may go ahead.
  [[nodiscard]] bool allowed() const { return !refusal_.has_value(); }
  /// Same as `allowed`.
  explicit operator bool() const { return allowed(); }
  /// The refusal; only valid when the action is not allowed.
  [[nodiscard]] const Refusal& refusal() const { return *refusal_; }

 private:
  Verdict() = default;
  std::optional<Refusal> refusal_;
};

/// Either a checked value or the refusal that explains why the input was turned down.
template <class T>
class [[nodiscard]] Checked {
 public:
  /// An accepted value.
  Checked(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  /// A turned-down input.
  Checked(Refusal refusal) : state_(std::move(refusal)) {}  // NOLINT(google-explicit-constructor)

  /// True when the input was accepted.
  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  /// Same as `ok`.
  explicit operator bool() const { return ok(); }

  /// The accepted value; only valid when `ok`.
  T& value() & { return std::get<T>(state_); }
  /// The accepted value; only valid when `ok`.
  const T& value() const& { return std::get<T>(state_); }
  /// The accepted value, moved out; only valid when `ok`.
  T&& value() && { return std::get<T>(std::move(state_)); }
  /// The accepted value; only valid when `ok`.
  const T& operator*() const& { return value(); }
  /// Member access to the accepted value; only valid when `ok`.
  const T* operator->() const { return &value(); }

  /// The refusal; only valid when the input was turned down.
  [[nodiscard]] const Refusal& refusal() const { return std::get<Refusal>(state_); }

 private:
  std::variant<T, Refusal> state_;
};

}  // namespace banterly::chat::rules
