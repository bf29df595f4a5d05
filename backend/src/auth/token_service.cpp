/*
 * Issues and checks access and refresh tokens for signed-in users. sign_in records the sign-in,
 * opens a session and hands over to issue, which signs a JWT with the configured lifetime and
 * stores only the hash of a fresh refresh token. verify first looks up the token in a per-process
 * map of already-checked tokens and falls back to check_token, which does the full signature and
 * claim check. On every call it then checks expiry, and checks the session against the store.
 * keep, kept_user and verify share kept_ and touch it only while holding kept_mutex_.
 */
#include "backend/auth/token_service.hpp"

#include "backend/auth/jwt.hpp"
#include "backend/util/crypto.hpp"
#include "backend/util/time.hpp"

namespace banterly::auth {

using nlohmann::json;

json TokenService::user_json(const db::UserRecord& u) {
  // Metadata starts from the stored user_metadata when that is an object; full_name is filled in
  // only when absent, while email, email_verified and sub always overwrite what was stored.
  json meta = u.user_metadata.is_object() ? u.user_metadata : json::object();
  if (u.full_name && !meta.contains("full_name")) meta["full_name"] = *u.full_name;
  meta["email"] = u.email;
  meta["email_verified"] = u.email_confirmed_at.has_value();
  meta["sub"] = u.id;
  // The single identity reuses the user id as its identity_id, id and user_id.
  json identity = {{"identity_id", u.id},
                   {"id", u.id},
                   {"user_id", u.id},
                   {"identity_data", meta},
                   {"provider", u.provider},
                   {"email", u.email},
                   {"created_at", u.created_at},
                   {"updated_at", u.updated_at},
                   {"last_sign_in_at", u.last_sign_in_at ? json(*u.last_sign_in_at) : json()}};
  return {{"id", u.id},
          {"aud", "authenticated"},
          {"role", "authenticated"},
          {"email", u.email},
          {"phone", ""},
          {"email_confirmed_at", u.email_confirmed_at ? json(*u.email_confirmed_at) : json()},
          {"confirmed_at", u.email_confirmed_at ? json(*u.email_confirmed_at) : json()},
          {"last_sign_in_at", u.last_sign_in_at ? json(*u.last_sign_in_at) : json()},
          {"app_metadata", {{"provider", u.provider}, {"providers", json::array({u.provider})}}},
          {"user_metadata", meta},
          {"identities", json::array({identity})},
          {"created_at", u.created_at},
          {"updated_at", u.updated_at},
          {"is_anonymous", false}};
}

json TokenService::sign_in(const db::UserRecord& user, const std::string& method) {
  auto now = format_iso(now_ms());
  store_.update_user_sign_in(user.id, now);
  // The user is read again after the update so the result carries the new last_sign_in_at; if the
  // lookup finds nothing, the record passed in is used.
  auto fresh = store_.find_user(user.id).value_or(user);
  auto session_id = store_.create_session(user.id, method);
  return issue(fresh, session_id, method, std::nullopt);
}

json TokenService::issue(const db::UserRecord& user, const std::string& session_id,
                         const std::string& method,
                         const std::optional<std::string>& parent_refresh_hash) {
  const std::int64_t now_s = now_ms() / 1000;
  // For example, at now_s 1000 with a 3600-second lifetime, exp and expires_at are both 4600.
  const std::int64_t exp = now_s + config_.access_token_lifetime_s;
  json claims = {
      {"iss", config_.base_url() + "/auth/v1"},
      {"sub", user.id},
      {"aud", "authenticated"},
      {"exp", exp},
      {"iat", now_s},
      {"email", user.email},
      {"phone", ""},
      {"app_metadata", {{"provider", user.provider}, {"providers", json::array({user.provider})}}},
      {"user_metadata", user_json(user)["user_metadata"]},
      {"role", "authenticated"},
      {"aal", "aal1"},
      {"amr", json::array({{{"method", method}, {"timestamp", now_s}}})},
      {"session_id", session_id},
      {"is_anonymous", false}};
  // Only the SHA-256 hex of the refresh token is stored, linked to the session and to the hash it
  // replaces, if any; the plain value appears only in this response.
  auto refresh = random_token(24);
  store_.insert_refresh_token(sha256_hex(refresh), session_id, parent_refresh_hash);
  return {{"access_token", sign_jwt(claims, secret_)},
          {"token_type", "bearer"},
          {"expires_in", config_.access_token_lifetime_s},
          {"expires_at", exp},
          {"refresh_token", refresh},
          {"user", user_json(user)}};
}

std::variant<http::AuthUser, TokenError> TokenService::check_token(const std::string& token) const {
  auto claims = verify_jwt(token, secret_, now_ms() / 1000);
  if (!claims) {
    // verify_jwt reports expiry only through its message text, so this comparison must match that
    // text word for word.
    bool expired = claims.error().message == "token is expired";
    return TokenError{
        expired ? TokenProblem::Expired : TokenProblem::Malformed,
        "invalid JWT: unable to parse or verify signature, " + claims.error().message};
  }
  const auto& c = *claims;
  // Every claim read here must have the type it is read as: a signed token is still outside input.
  auto text_claim = [&c](const char* name) {
    auto it = c.find(name);
    return it != c.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
  };
  auto sub = text_claim("sub");
  auto session_id = text_claim("session_id");
  // An absent email claim reads as empty, but an email claim of any other type counts as missing.
  auto email = c.contains("email") ? text_claim("email") : std::optional<std::string>("");
  if (!sub || !session_id || !email) {
    return TokenError{TokenProblem::Malformed, "invalid JWT: missing claims"};
  }
  // verify_jwt accepts only an integer expiry.
  return http::AuthUser{*sub, *email, *session_id, c["exp"].get<std::int64_t>()};
}

void TokenService::keep(const std::string& token, const http::AuthUser& user) {
  std::lock_guard lock(kept_mutex_);
  // At the limit the whole map is dropped rather than one entry, so the next kKeptTokens distinct
  // tokens are checked in full again.
  if (kept_.size() >= kKeptTokens) kept_.clear();
  kept_.emplace(token, user);
}

std::optional<http::AuthUser> TokenService::kept_user(const std::string& token) {
  std::lock_guard lock(kept_mutex_);
  auto it = kept_.find(token);
  // An expired entry is reported as absent but stays in the map until the next clear.
  if (it == kept_.end() || it->second.expires_at_s <= now_ms() / 1000) return std::nullopt;
  return it->second;
}

std::variant<http::AuthUser, TokenError> TokenService::verify(const std::string& token) {
  // Every request carries its token; checking the signature and parsing the claims once per
  // token rather than per request saves the larger part of this check.
  std::optional<http::AuthUser> user;
  {
    std::lock_guard lock(kept_mutex_);
    if (auto it = kept_.find(token); it != kept_.end()) user = it->second;
  }
  if (!user) {
    auto checked = check_token(token);
    if (auto* err = std::get_if<TokenError>(&checked)) return std::move(*err);
    user = std::get<http::AuthUser>(std::move(checked));
    keep(token, *user);
  }
  // The expiry and the session are checked on every use: a kept token stops working the moment
  // it expires or its session ends (sign-out, a new password, a deleted account), in every
  // process that shares the store.
  if (user->expires_at_s <= now_ms() / 1000) {
    return TokenError{TokenProblem::Expired,
                      "invalid JWT: unable to parse or verify signature, token is expired"};
  }
  if (!store_.session_active(user->session_id, user->id)) {
    return TokenError{TokenProblem::SessionEnded,
                      "Session from session_id claim in JWT does not exist"};
  }
  return std::move(*user);
}

}  // namespace banterly::auth
