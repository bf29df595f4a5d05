#pragma once

#include <filesystem>
#include <functional>

#include "backend/auth/attempt_limiter.hpp"
#include "backend/auth/token_service.hpp"
#include "backend/config.hpp"
#include "backend/db/store.hpp"
#include "backend/http/router.hpp"
#include "backend/util/work_pool.hpp"

namespace banterly::auth {

/// The sign-in service under /auth/v1: sign-up, the password, refresh-token and PKCE grants,
/// provider sign-in through a local stand-in page, the current user and sign-out; plus the
/// `me/reset` function, which writes the reset e-mail it would send into the outbox folder.
class AuthService {
 public:
  /// `shared_attempts`: where password-attempt buckets live when several processes serve one
  /// database (null: in this process).
  AuthService(const Config& config, db::Store& store, TokenService& tokens,
              std::unique_ptr<AttemptLimiter::SharedBuckets> shared_attempts = nullptr);

  /// Called with the user whenever some of their sessions end, so that what those sessions
  /// opened (realtime joins) ends with them.
  void on_sessions_ended(std::function<void(const std::string& user_id)> fn) {
    on_sessions_ended_ = std::move(fn);
  }

  /// Adds the service's routes.
  void register_routes(http::Router& router);

  /// Whether a provider sign-in may return to this address.
  static bool redirect_allowed(const std::string& target, const std::vector<std::string>& allow);

 private:
  http::Response sign_up(http::RequestContext& ctx);
  http::Response token(http::RequestContext& ctx);
  http::Response password_grant(http::RequestContext& ctx, const nlohmann::json& body);
  http::Response check_password(const std::string& email, const std::string& password,
                                const std::string& remote);
  http::Response finish_sign_up(const std::string& email, const std::string& password,
                                const nlohmann::json& metadata);
  http::Response finish_recovery(const std::string& token, const std::string& password);
  http::Response refresh_grant(const nlohmann::json& body);
  http::Response pkce_grant(const nlohmann::json& body);
  http::Response get_user(http::RequestContext& ctx);
  http::Response logout(http::RequestContext& ctx);
  http::Response authorize(http::RequestContext& ctx);
  http::Response provider_page(http::RequestContext& ctx);
  http::Response provider_confirm(http::RequestContext& ctx);
  http::Response verify(http::RequestContext& ctx);
  http::Response reset(http::RequestContext& ctx);
  http::Response recovery_page(const std::string& token);
  http::Response recover(http::RequestContext& ctx);
  void end_sessions(const std::string& user_id, const std::string& session_id,
                    db::SignOutScope scope);

  const Config& config_;
  db::Store& store_;
  TokenService& tokens_;
  std::function<void(const std::string& user_id)> on_sessions_ended_;
  AttemptLimiter attempts_;
  // Password hashing is slow on purpose; it runs here, never on the request threads.
  WorkPool hashing_;
};

}  // namespace banterly::auth
