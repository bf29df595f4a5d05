#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "backend/config.hpp"
#include "backend/db/store.hpp"
#include "backend/http/types.hpp"
#include "hearthkit/result.hpp"

namespace banterly::auth {

/// Why an access token was refused.
enum class TokenProblem { Malformed, Expired, SessionEnded };

/// A refused access token: the reason and the message for the client.
struct TokenError {
  TokenProblem problem;
  std::string message;
};

/// Issues sessions (access token plus rotating refresh token) and checks access tokens.
class TokenService {
 public:
  TokenService(db::Store& store, std::string secret, const Config& config)
      : store_(store), secret_(std::move(secret)), config_(config) {}

  /// Issues a session for a new sign-in: a new session row, a refresh token, an access token.
  nlohmann::json sign_in(const db::UserRecord& user, const std::string& method);

  /// Issues the session JSON for an existing session with a fresh refresh token.
  nlohmann::json issue(const db::UserRecord& user, const std::string& session_id,
                       const std::string& method,
                       const std::optional<std::string>& parent_refresh_hash);

  /// The user of a token already verified and kept, while it has not expired; nothing for any
  /// other token. Its session is not checked: the caller must.
  std::optional<http::AuthUser> kept_user(const std::string& token);
  /// Verifies a bearer access token and that its session is still live. The token's signature
  /// and claims are checked once and kept (see kKeptTokens); its expiry and its session are
  /// checked on every call, so a token stops working the moment it expires or its session ends.
  std::variant<http::AuthUser, TokenError> verify(const std::string& token);

  /// Tokens whose checked claims are kept at most; when full, all are dropped and checked anew
  /// (which also drops expired ones).
  static constexpr std::size_t kKeptTokens = 4096;

  /// The user as the auth client reads it.
  static nlohmann::json user_json(const db::UserRecord& user);

  /// The secret other parts sign with (signed file addresses); never logged.
  const std::string& secret() const { return secret_; }

 private:
  /// The signature and claims of `token` checked, or why not (no store access).
  std::variant<http::AuthUser, TokenError> check_token(const std::string& token) const;
  void keep(const std::string& token, const http::AuthUser& user);

  db::Store& store_;
  std::string secret_;
  const Config& config_;
  std::mutex kept_mutex_;
  /// Tokens with a valid signature and claims, by the whole token text.
  std::unordered_map<std::string, http::AuthUser> kept_;
};

}  // namespace banterly::auth
