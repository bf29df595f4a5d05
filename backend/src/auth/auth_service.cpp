#include "backend/auth/auth_service.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <thread>

#include "backend/auth/password.hpp"
#include "backend/util/crypto.hpp"
#include "backend/util/json.hpp"
#include "backend/util/outbox.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"

namespace banterly::auth {

using http::Access;
using http::ErrorStyle;
using nlohmann::json;
namespace bhttp = http::bhttp;

namespace {

constexpr std::size_t kMinPassword = 6;
constexpr std::size_t kMaxPassword = 72 * 4;
constexpr std::int64_t kFlowLifetimeMs = 10 * 60 * 1000;
constexpr std::int64_t kConfirmLifetimeMs = 24 * 60 * 60 * 1000;
// Wrong passwords: ten for an account, then one every 30 s; thirty from one address, then one
// every 2 s. Right passwords do not count.
constexpr AttemptLimiter::Rule kPerAccount{10, 30 * 1000};
constexpr AttemptLimiter::Rule kPerAddress{30, 2 * 1000};
// Each argon2id hash takes 64 MiB and tens of milliseconds: a couple at a time, a short queue.
constexpr std::size_t kHashingQueue = 32;

std::size_t hashing_threads() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
}

http::Response too_many(std::int64_t retry_after_s) {
  auto res = http::error_response(ErrorStyle::Auth, bhttp::status::too_many_requests,
                                  "over_request_rate_limit", "Request rate limit reached");
  res.set(bhttp::field::retry_after, std::to_string(retry_after_s));
  return res;
}

http::Response auth_error(bhttp::status status, const std::string& code,
                          const std::string& message) {
  return http::error_response(ErrorStyle::Auth, status, code, message);
}

http::Response auth_json(const json& body) {
  auto res = http::json_response(bhttp::status::ok, body);
  res.set("X-Supabase-Api-Version", "2024-01-01");
  return res;
}

// Parses the JSON object body; nullopt (with `error` set) when it is not one.
std::optional<json> object_body(const http::RequestContext& ctx, http::Response& error) {
  auto body = parse_json(ctx.request.body());
  if (!body.is_object()) {
    error = auth_error(bhttp::status::bad_request, "bad_json",
                       "Could not parse request body as JSON: expected a JSON object");
    return std::nullopt;
  }
  return body;
}

std::string text_field(const json& body, const char* name) {
  auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool valid_email(const std::string& email) {
  static const std::regex kPattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return email.size() <= 254 && std::regex_match(email, kPattern);
}

std::string trim(const std::string& s) {
  auto start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

// Keeps only plain string metadata (the client sends `full_name`); nothing else is trusted.
json clean_metadata(const json& data) {
  json out = json::object();
  if (!data.is_object()) return out;
  for (const auto& [k, v] : data.items()) {
    if (k.size() <= 64 && v.is_string() && v.get<std::string>().size() <= 200) out[k] = v;
  }
  return out;
}

std::string page(const std::string& title, const std::string& inner) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
         html_escape(title) +
         "</title><meta name=\"viewport\" content=\"width=device-width\"><style>"
         "body{font-family:system-ui,sans-serif;background:#f5f5f4;margin:0;display:flex;"
         "justify-content:center;padding-top:10vh}main{background:#fff;padding:2rem;"
         "border-radius:12px;width:22rem;box-shadow:0 1px 4px #0002}label{display:block;"
         "margin:.8rem 0 .2rem}input{width:100%;box-sizing:border-box;padding:.5rem}"
         "button{margin-top:1.2rem;padding:.6rem 1rem}p.note{color:#57534e;font-size:.9rem}"
         "</style></head><body><main>" +
         inner + "</main></body></html>";
}

std::string with_params(const std::string& target, const std::string& params) {
  auto hash = target.find('#');
  std::string base = target.substr(0, hash);
  return base + (base.find('?') == std::string::npos ? "?" : "&") + params;
}

}  // namespace

AuthService::AuthService(const Config& config, db::Store& store, TokenService& tokens,
                         std::unique_ptr<AttemptLimiter::SharedBuckets> shared_attempts)
    : config_(config),
      store_(store),
      tokens_(tokens),
      attempts_(kPerAccount, kPerAddress, std::move(shared_attempts)),
      hashing_(hashing_threads(), kHashingQueue) {}

bool AuthService::redirect_allowed(const std::string& target,
                                   const std::vector<std::string>& allow) {
  auto ends_part = [](const std::string& t, std::size_t pos) {
    return pos == t.size() || t[pos] == '/' || t[pos] == '?' || t[pos] == '#';
  };
  for (const auto& a : allow) {
    if (target.rfind(a, 0) != 0) continue;
    std::size_t pos = a.size();
    if (ends_part(target, pos)) return true;
    // An allowed origin without a port admits any port, and only a port: digits, then the end
    // of the authority ("http://127.0.0.1:5173@evil.example" is another host).
    bool origin_without_port = a.find("://") != std::string::npos &&
                               a.find(':', a.find("://") + 3) == std::string::npos &&
                               a.find('/', a.find("://") + 3) == std::string::npos;
    if (origin_without_port && target[pos] == ':') {
      std::size_t end = pos + 1;
      while (end < target.size() && target[end] >= '0' && target[end] <= '9') ++end;
      if (end > pos + 1 && end - pos - 1 <= 5 && ends_part(target, end)) return true;
    }
  }
  return false;
}

void AuthService::register_routes(http::Router& router) {
  auto auth = router.scope("/auth/v1", ErrorStyle::Auth);
  using V = bhttp::verb;
  auth.add(V::post, "/signup", Access::ApiKey, [this](auto& c) { return sign_up(c); })
      .add(V::post, "/token", Access::ApiKey, [this](auto& c) { return token(c); })
      .add(V::get, "/user", Access::User, [this](auto& c) { return get_user(c); })
      .add(V::post, "/logout", Access::User, [this](auto& c) { return logout(c); })
      .add(V::get, "/authorize", Access::Open, [this](auto& c) { return authorize(c); })
      .add(V::get, "/stand-in-provider", Access::Open, [this](auto& c) { return provider_page(c); })
      .add(V::post, "/stand-in-provider", Access::Open,
           [this](auto& c) { return provider_confirm(c); })
      .add(V::get, "/verify", Access::Open, [this](auto& c) { return verify(c); })
      .add(V::post, "/recover-password", Access::Open, [this](auto& c) { return recover(c); })
      .add(V::get, "/settings", Access::ApiKey, [this](auto&) {
        return auth_json(
            {{"external", {{"email", true}, {"google", true}}},
             {"disable_signup", false},
             {"mailer_autoconfirm", config_.confirmation == EmailConfirmation::NotRequired}});
      });
  router.scope("/functions/v1/me", ErrorStyle::Function)
      .add(V::post, "/reset", Access::ApiKey, [this](auto& c) { return reset(c); });
}

http::Response AuthService::sign_up(http::RequestContext& ctx) {
  http::Response error;
  auto body = object_body(ctx, error);
  if (!body) return error;
  auto email = ascii_lower(trim(text_field(*body, "email")));
  auto password = text_field(*body, "password");
  if (email.empty()) {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "Anonymous sign-ins are disabled");
  }
  if (!valid_email(email)) {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "Unable to validate email address: invalid format");
  }
  if (password.empty()) {
    return auth_error(bhttp::status::unprocessable_entity, "validation_failed",
                      "Signup requires a valid password");
  }
  if (password.size() > kMaxPassword) {
    return auth_error(bhttp::status::unprocessable_entity, "validation_failed",
                      "Password is too long");
  }
  if (password.size() < kMinPassword) {
    auto res = http::json_response(bhttp::status::unprocessable_entity,
                                   {{"code", "weak_password"},
                                    {"message", "Password should be at least 6 characters."},
                                    {"weak_password", {{"reasons", json::array({"length"})}}}});
    res.set("X-Supabase-Api-Version", "2024-01-01");
    return res;
  }
  if (store_.find_user_by_email(email)) {
    return auth_error(bhttp::status::unprocessable_entity, "user_already_exists",
                      "User already registered");
  }
  return ctx.defer_to(
      hashing_,
      [this, email, password, data = clean_metadata(body->value("data", json::object()))] {
        return finish_sign_up(email, password, data);
      },
      too_many(1));
}

http::Response AuthService::finish_sign_up(const std::string& email, const std::string& password,
                                           const json& metadata) {
  auto hash = hash_password(password);
  if (!hash) throw std::runtime_error("password hashing failed");
  // Another sign-up for the address may have finished while this one waited for its hash.
  if (store_.find_user_by_email(email)) {
    return auth_error(bhttp::status::unprocessable_entity, "user_already_exists",
                      "User already registered");
  }
  auto now = format_iso(now_ms());
  db::UserRecord user;
  user.id = random_uuid();
  user.email = email;
  user.password_hash = *hash;
  user.user_metadata = metadata;
  if (user.user_metadata.contains("full_name")) {
    user.full_name = trim(user.user_metadata["full_name"].get<std::string>());
    user.user_metadata["full_name"] = *user.full_name;
  }
  user.created_at = now;
  user.updated_at = now;
  if (config_.confirmation == EmailConfirmation::NotRequired) user.email_confirmed_at = now;
  store_.insert_user(user);

  if (config_.confirmation == EmailConfirmation::NotRequired) {
    return auth_json(tokens_.sign_in(user, "password"));
  }
  auto token = random_token();
  store_.insert_one_time_token(sha256_hex(token), user.id, "signup");
  auto link = config_.base_url() + "/auth/v1/verify?type=signup&token=" + percent_encode(token);
  write_outbox(config_, email, "Confirm your Banterly account",
               "Hello,\n\nConfirm your e-mail address to finish creating your account:\n" + link +
                   "\n\nIf you did not sign up, ignore this message.\n");
  auto out = TokenService::user_json(user);
  out["confirmation_sent_at"] = now;
  return auth_json(out);
}

http::Response AuthService::token(http::RequestContext& ctx) {
  http::Response error;
  auto body = object_body(ctx, error);
  if (!body) return error;
  auto grant = param(ctx.query, "grant_type").value_or("");
  if (grant == "password") return password_grant(ctx, *body);
  if (grant == "refresh_token") return refresh_grant(*body);
  if (grant == "pkce") return pkce_grant(*body);
  return auth_error(bhttp::status::bad_request, "validation_failed", "unsupported_grant_type");
}

http::Response AuthService::password_grant(http::RequestContext& ctx, const json& body) {
  auto email = ascii_lower(trim(text_field(body, "email")));
  auto password = text_field(body, "password");
  if (auto wait_s = attempts_.charge(email, ctx.remote, now_ms())) return too_many(*wait_s);
  return ctx.defer_to(
      hashing_,
      [this, email, password, remote = ctx.remote] {
        return check_password(email, password, remote);
      },
      too_many(1));
}

http::Response AuthService::check_password(const std::string& email, const std::string& password,
                                           const std::string& remote) {
  auto user = email.empty() ? std::nullopt : store_.find_user_by_email(email);
  // Unknown addresses and wrong passwords answer alike and take as long (a hash is checked
  // either way), so the answer does not reveal which addresses have accounts.
  static const std::string kDummyHash = hash_password("not a password").value_or("");
  const std::string& hash = user && user->password_hash ? *user->password_hash : kDummyHash;
  bool matches = password.size() <= kMaxPassword && verify_password(password, hash);
  if (!user || !user->password_hash || !matches) {
    return auth_error(bhttp::status::bad_request, "invalid_credentials",
                      "Invalid login credentials");
  }
  attempts_.refund(email, remote, now_ms());
  if (!user->email_confirmed_at) {
    return auth_error(bhttp::status::bad_request, "email_not_confirmed", "Email not confirmed");
  }
  return auth_json(tokens_.sign_in(*user, "password"));
}

http::Response AuthService::refresh_grant(const json& body) {
  auto token = text_field(body, "refresh_token");
  auto hash = sha256_hex(token);
  auto record = token.empty() ? std::nullopt : store_.find_refresh_token(hash);
  if (!record || record->session_ended) {
    return auth_error(bhttp::status::bad_request, "refresh_token_not_found",
                      "Invalid Refresh Token: Refresh Token Not Found");
  }
  if (record->revoked || !store_.revoke_refresh_token(hash)) {
    // A used token coming back means two holders: the session can't tell the thief from the
    // owner, so it ends, and the owner signs in again.
    end_sessions(record->user_id, record->session_id, db::SignOutScope::Local);
    return auth_error(bhttp::status::bad_request, "refresh_token_already_used",
                      "Invalid Refresh Token: Already Used");
  }
  auto user = store_.find_user(record->user_id);
  if (!user) {
    return auth_error(bhttp::status::bad_request, "refresh_token_not_found",
                      "Invalid Refresh Token: Refresh Token Not Found");
  }
  return auth_json(tokens_.issue(*user, record->session_id, "password", hash));
}

http::Response AuthService::pkce_grant(const json& body) {
  auto code = text_field(body, "auth_code");
  auto verifier = text_field(body, "code_verifier");
  if (code.empty() || verifier.empty()) {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "invalid request: both auth code and code verifier should be non-empty");
  }
  auto flow = store_.take_flow_by_code(sha256_hex(code));
  if (!flow || !flow->user_id) {
    return auth_error(bhttp::status::not_found, "flow_state_not_found",
                      "invalid flow state, no valid flow state found");
  }
  auto created = parse_iso(flow->created_at).value_or(0);
  if (now_ms() - created > kFlowLifetimeMs) {
    return auth_error(bhttp::status::not_found, "flow_state_expired",
                      "invalid flow state, flow state has expired");
  }
  auto method = ascii_lower(flow->code_challenge_method.value_or("s256"));
  auto expected = method == "plain" ? verifier : base64url_encode(sha256(verifier));
  if (!flow->code_challenge || !constant_time_equal(expected, *flow->code_challenge)) {
    return auth_error(bhttp::status::bad_request, "bad_code_verifier",
                      "code challenge does not match previously saved code verifier");
  }
  auto user = store_.find_user(*flow->user_id);
  if (!user) {
    return auth_error(bhttp::status::not_found, "user_not_found", "User not found");
  }
  return auth_json(tokens_.sign_in(*user, "oauth"));
}

http::Response AuthService::get_user(http::RequestContext& ctx) {
  auto user = store_.find_user(ctx.user->id);
  if (!user) return auth_error(bhttp::status::not_found, "user_not_found", "User not found");
  return auth_json(TokenService::user_json(*user));
}

void AuthService::end_sessions(const std::string& user_id, const std::string& session_id,
                               db::SignOutScope scope) {
  store_.end_sessions(user_id, session_id, scope);
  if (on_sessions_ended_) on_sessions_ended_(user_id);
}

http::Response AuthService::logout(http::RequestContext& ctx) {
  auto scope_text = param(ctx.query, "scope").value_or("global");
  db::SignOutScope scope;
  if (scope_text == "global")
    scope = db::SignOutScope::Global;
  else if (scope_text == "local")
    scope = db::SignOutScope::Local;
  else if (scope_text == "others")
    scope = db::SignOutScope::Others;
  else {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "Unsupported logout scope \"" + scope_text + "\"");
  }
  end_sessions(ctx.user->id, ctx.user->session_id, scope);
  http::Response res{bhttp::status::no_content, 11};
  return res;
}

http::Response AuthService::authorize(http::RequestContext& ctx) {
  auto provider = param(ctx.query, "provider").value_or("");
  if (provider != "google") {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "Unsupported provider: provider is not enabled");
  }
  auto redirect_to = param(ctx.query, "redirect_to").value_or("");
  if (redirect_to.empty() || !redirect_allowed(redirect_to, config_.redirect_allow)) {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "redirect_to is not an allowed address");
  }
  auto challenge = param(ctx.query, "code_challenge");
  auto method = param(ctx.query, "code_challenge_method");
  if (challenge && (challenge->empty() || challenge->size() > 128)) {
    return auth_error(bhttp::status::bad_request, "validation_failed", "invalid code challenge");
  }
  if (method && ascii_lower(*method) != "s256" && ascii_lower(*method) != "plain") {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "code challenge method not supported");
  }
  if (!challenge) {
    return auth_error(bhttp::status::bad_request, "validation_failed",
                      "PKCE flow requires code_challenge");
  }
  db::FlowState flow;
  flow.id = random_token(24);
  flow.provider = provider;
  flow.code_challenge = challenge;
  flow.code_challenge_method = method ? ascii_lower(*method) : std::string("s256");
  flow.redirect_to = redirect_to;
  flow.created_at = format_iso(now_ms());
  store_.insert_flow(flow);
  return http::redirect_response(config_.base_url() +
                                 "/auth/v1/stand-in-provider?state=" + percent_encode(flow.id));
}

http::Response AuthService::provider_page(http::RequestContext& ctx) {
  auto state = param(ctx.query, "state").value_or("");
  auto flow = state.empty() ? std::nullopt : store_.find_flow(state);
  if (!flow || flow->used_at || flow->user_id ||
      now_ms() - parse_iso(flow->created_at).value_or(0) > kFlowLifetimeMs) {
    return http::html_response(
        bhttp::status::bad_request,
        page("Sign-in expired",
             "<h1>This sign-in has expired</h1><p>Start again from the app.</p>"));
  }
  std::string form =
      "<h1>Google (local stand-in)</h1><p class=\"note\">The real provider cannot be reached "
      "from here. Confirm the account to sign in with.</p>"
      "<form method=\"post\" action=\"/auth/v1/stand-in-provider\">"
      "<input type=\"hidden\" name=\"state\" value=\"" +
      html_escape(flow->id) +
      "\">"
      "<label for=\"email\">Email</label><input id=\"email\" name=\"email\" type=\"email\" "
      "required autocomplete=\"email\">"
      "<label for=\"name\">Name</label><input id=\"name\" name=\"full_name\" required "
      "autocomplete=\"name\">"
      "<button type=\"submit\" name=\"action\" value=\"confirm\">Continue</button> "
      "<button type=\"submit\" name=\"action\" value=\"cancel\" formnovalidate>Cancel</button>"
      "</form>";
  return http::html_response(bhttp::status::ok, page("Sign in with Google", form));
}

http::Response AuthService::provider_confirm(http::RequestContext& ctx) {
  auto form = parse_query(ctx.request.body());
  auto bad = [] {
    return http::html_response(bhttp::status::bad_request,
                               page("Sign-in failed",
                                    "<h1>This sign-in cannot continue</h1>"
                                    "<p>Start again from the app.</p>"));
  };
  if (!form) return bad();
  auto state = param(*form, "state").value_or("");
  auto flow = state.empty() ? std::nullopt : store_.find_flow(state);
  if (!flow || flow->used_at || flow->user_id ||
      now_ms() - parse_iso(flow->created_at).value_or(0) > kFlowLifetimeMs) {
    return bad();
  }
  if (param(*form, "action").value_or("") == "cancel") {
    return http::redirect_response(with_params(
        flow->redirect_to,
        "error=access_denied&error_description=" + percent_encode("Sign-in was cancelled.")));
  }
  auto email = ascii_lower(trim(param(*form, "email").value_or("")));
  auto name = trim(param(*form, "full_name").value_or(""));
  if (!valid_email(email) || name.empty() || name.size() > 200 || !is_clean_text(email) ||
      !is_clean_text(name)) {
    return http::html_response(bhttp::status::bad_request,
                               page("Sign in with Google",
                                    "<h1>Check the details</h1><p>Enter a valid e-mail address "
                                    "and a name.</p>"));
  }
  auto user = store_.find_user_by_email(email);
  if (user && user->provider != "google") {
    // The stand-in page proves nothing about the address, so it never signs into an account
    // that was made with a password: that would let anyone take such an account over.
    return http::html_response(
        bhttp::status::forbidden,
        page("Sign in with Google",
             "<h1>Use your password</h1><p>An account with this address signs in with its "
             "password. Go back to the app and sign in there.</p>"));
  }
  if (!user) {
    auto now = format_iso(now_ms());
    db::UserRecord u;
    u.id = random_uuid();
    u.email = email;
    u.full_name = name;
    u.provider = "google";
    u.user_metadata = {{"full_name", name}, {"name", name}};
    u.email_confirmed_at = now;
    u.created_at = now;
    u.updated_at = now;
    store_.insert_user(u);
    user = u;
  }
  auto code = random_token(24);
  store_.complete_flow(flow->id, user->id, sha256_hex(code));
  return http::redirect_response(with_params(flow->redirect_to, "code=" + percent_encode(code)));
}

http::Response AuthService::verify(http::RequestContext& ctx) {
  auto token = param(ctx.query, "token").value_or("");
  auto type = param(ctx.query, "type").value_or("");
  if (type == "recovery" && !token.empty()) return recovery_page(token);
  auto not_before = format_iso(now_ms() - kConfirmLifetimeMs);
  auto user_id = token.empty() || type != "signup"
                     ? std::nullopt
                     : store_.take_one_time_token(sha256_hex(token), "signup", not_before);
  if (!user_id) {
    return http::html_response(bhttp::status::bad_request,
                               page("Link expired",
                                    "<h1>This link has expired</h1>"
                                    "<p>Sign up again from the app.</p>"));
  }
  store_.confirm_user(*user_id, format_iso(now_ms()));
  return http::html_response(bhttp::status::ok, page("Address confirmed",
                                                     "<h1>Your address is confirmed</h1>"
                                                     "<p>Go back to the app and sign in.</p>"));
}

http::Response AuthService::recovery_page(const std::string& token) {
  // The token is spent only when the new password is posted, so link previews cannot use it up.
  std::string form =
      "<h1>Choose a new password</h1><form method=\"post\" action=\"/auth/v1/recover-password\">"
      "<input type=\"hidden\" name=\"token\" value=\"" +
      html_escape(token) +
      "\">"
      "<label for=\"password\">New password</label><input id=\"password\" name=\"password\" "
      "type=\"password\" minlength=\"6\" required autocomplete=\"new-password\">"
      "<button type=\"submit\">Save password</button></form>";
  return http::html_response(bhttp::status::ok, page("Choose a new password", form));
}

http::Response AuthService::recover(http::RequestContext& ctx) {
  auto form = parse_query(ctx.request.body()).value_or(Params{});
  auto token = param(form, "token").value_or("");
  auto password = param(form, "password").value_or("");
  if (password.size() < kMinPassword || password.size() > kMaxPassword) {
    return http::html_response(bhttp::status::bad_request,
                               page("Choose a new password",
                                    "<h1>That password is too short</h1><p>Use at least 6 "
                                    "characters. Go back and try again.</p>"));
  }
  return ctx.defer_to(
      hashing_, [this, token, password] { return finish_recovery(token, password); },
      http::html_response(bhttp::status::too_many_requests,
                          page("Try again",
                               "<h1>The server is busy</h1>"
                               "<p>Go back and try again in a moment.</p>")));
}

http::Response AuthService::finish_recovery(const std::string& token, const std::string& password) {
  // Hashed before the link is spent, so a failure leaves the link usable.
  auto hash = hash_password(password);
  if (!hash) throw std::runtime_error("password hashing failed");
  auto not_before = format_iso(now_ms() - kFlowLifetimeMs * 6);
  auto user_id = token.empty()
                     ? std::nullopt
                     : store_.take_one_time_token(sha256_hex(token), "recovery", not_before);
  if (!user_id) {
    return http::html_response(bhttp::status::bad_request,
                               page("Link expired",
                                    "<h1>This link has expired</h1>"
                                    "<p>Ask for a new one from the app.</p>"));
  }
  store_.set_password(*user_id, *hash, format_iso(now_ms()));
  // Whoever knew the old password is signed out everywhere.
  end_sessions(*user_id, "", db::SignOutScope::Global);
  return http::html_response(bhttp::status::ok, page("Password saved",
                                                     "<h1>Your new password is saved</h1>"
                                                     "<p>Go back to the app and sign in.</p>"));
}

http::Response AuthService::reset(http::RequestContext& ctx) {
  auto body = parse_json(ctx.request.body());
  if (!body.is_object()) {
    return http::error_response(ErrorStyle::Function, bhttp::status::bad_request, "bad_json",
                                "The body must be a JSON object.");
  }
  auto email = ascii_lower(trim(text_field(body, "email")));
  if (valid_email(email)) {
    if (auto user = store_.find_user_by_email(email)) {
      auto token = random_token();
      store_.insert_one_time_token(sha256_hex(token), user->id, "recovery");
      write_outbox(config_, email, "Reset your Banterly password",
                   "Hello,\n\nSomeone asked to reset the password of this account. To choose a "
                   "new one, open:\n" +
                       config_.base_url() +
                       "/auth/v1/verify?type=recovery&token=" + percent_encode(token) +
                       "\n\nIf it was not you, ignore this message; nothing changes.\n");
    }
  }
  // The same answer whether or not the account exists.
  return http::json_response(bhttp::status::ok, {{"ok", true}});
}

}  // namespace banterly::auth
