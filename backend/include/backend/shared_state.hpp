#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "backend/auth/token_service.hpp"
#include "backend/config.hpp"
#include "backend/db/store.hpp"
#include "backend/http/router.hpp"
#include "backend/realtime/publisher.hpp"

namespace banterly {

class HttpSession;
class WebsocketSession;

/// What every connection shares: settings, the store, the routes, and the set of open
/// connections. Publishing copies the set under the lock and sends outside it.
class SharedState final : public realtime::Publisher {
 public:
  SharedState(const Config& config, db::Store& store, auth::TokenService& tokens)
      : config_(config), store_(store), tokens_(tokens) {}

  const Config& config() const { return config_; }
  db::Store& store() { return store_; }
  auth::TokenService& tokens() { return tokens_; }
  http::Router& router() { return router_; }

  /// Answers one HTTP request (routing, key and user checks, CORS, errors) through `respond`:
  /// at once, or later from another thread when the route hands its work on (`defer_to`).
  void handle(const http::Request& request, const std::string& remote, http::Respond respond);
  /// As above, waiting for the answer (for callers that have nothing else to do meanwhile).
  http::Response handle(const http::Request& request, const std::string& remote);

  /// The largest body the route of this request accepts.
  std::size_t body_limit_for(http::bhttp::verb method, boost::beast::string_view target) const;

  /// Whether a browser page of this origin may call us.
  static bool origin_allowed(const std::string& origin);

  /// Writes one access-log line (no query strings, no headers, no bodies).
  void log_access(const std::string& method, const std::string& target, unsigned status,
                  long long ms, const std::string& remote);

  /// Writes one error line to standard error: where it happened and what (never a body).
  void log_error(std::string_view where, std::string_view what);

  void join(HttpSession* session);
  void leave(HttpSession* session);
  void join(WebsocketSession* session);
  void leave(WebsocketSession* session);

  void publish(const std::string& topic, const std::string& event,
               const nlohmann::json& payload) override;

  /// Ends, at once, realtime access that rests on sessions of `user_id` that have ended (sign-out,
  /// a reused refresh token, a new password): joins made with their tokens are withdrawn.
  void sessions_ended(const std::string& user_id);

  /// Starts a graceful stop: idle connections close, busy ones close after their answer.
  void shutdown();
  bool stopping() const { return stopping_; }
  /// Connections still open (HTTP and WebSocket).
  std::size_t open_connections();

 private:
  using AnswerLater = std::function<void(std::function<http::Response()>)>;
  http::Response dispatch(const http::Request& req, const std::string& path,
                          const std::string& query, const std::string& remote,
                          AnswerLater answer_later, bool& deferred);

  const Config& config_;
  db::Store& store_;
  auth::TokenService& tokens_;
  http::Router router_;
  std::mutex mutex_;
  std::unordered_set<HttpSession*> http_sessions_;
  std::unordered_set<WebsocketSession*> ws_sessions_;
  std::mutex log_mutex_;
  std::atomic<bool> stopping_{false};
};

/// Splits a request target into the decoded path and the raw query; false when undecodable.
bool split_target(boost::beast::string_view target, std::string& path, std::string& query);

}  // namespace banterly
