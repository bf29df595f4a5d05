#pragma once

#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/auth/token_service.hpp"
#include "backend/config.hpp"
#include "backend/db/store.hpp"
#include "backend/http/router.hpp"
#include "backend/realtime/publisher.hpp"
#include "backend/realtime/relay.hpp"

namespace banterly {

/// The access log: request threads append lines; one writer thread writes whatever gathered
/// every kInterval (sooner when much gathered), so no request waits on the output.
class AccessLog {
 public:
  explicit AccessLog(std::ostream& out);
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  /// Queues one line (without its newline).
  void append(std::string line);
  /// Waits until every line appended so far is written.
  void flush();

 private:
  void write_loop();
  static constexpr std::chrono::milliseconds kInterval{20};
  static constexpr std::size_t kWakeBytes = 256 * 1024;
  std::ostream& out_;
  std::mutex mutex_;
  std::condition_variable wake_, drained_;
  std::string pending_;
  bool writing_ = false;
  bool flush_wanted_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

class HttpSession;
class WebsocketSession;

/// What every connection shares: settings, the store, the routes, the set of open connections
/// and, per topic, the connections that joined it. Publishing encodes an event once, copies the
/// topic's connections under the lock and hands them the shared frame outside it.
class SharedState final : public realtime::Publisher {
 public:
  SharedState(const Config& config, db::Store& store, auth::TokenService& tokens)
      : config_(config), store_(store), tokens_(tokens), access_log_(std::cout) {}

  /// Where request handlers run; without one they run on the calling thread.
  void set_workers(boost::asio::thread_pool* workers) { workers_ = workers; }
  /// Runs `work` on a request worker.
  void run_request(std::function<void()> work);
  /// Waits until the access log is written out.
  void flush_log() { access_log_.flush(); }

  const Config& config() const { return config_; }
  db::Store& store() { return store_; }
  auth::TokenService& tokens() { return tokens_; }
  http::Router& router() { return router_; }

  /// Answers one HTTP request (routing, key and user checks, CORS, errors) through `respond`:
  /// at once, or later from another thread when the route hands its work on (`defer_to`).
  void handle(const http::Request& request, const std::string& remote, http::Respond respond);
  /// As above, waiting for the answer (for callers that have nothing else to do meanwhile).
  http::Response handle(const http::Request& request, const std::string& remote);
  /// The answer of a route's QuickHandler, given on the calling (I/O) thread: only for a valid
  /// key and a token already verified and kept. Nothing when the request must go to `handle`.
  std::optional<http::Response> answer_at_once(const http::Request& request,
                                               const std::string& remote);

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

  /// Connections joined to `topic` ("channel:{id}") receive what is published on it.
  void subscribe(const std::string& topic, const std::shared_ptr<WebsocketSession>& session);
  void unsubscribe(const std::string& topic, WebsocketSession* session);

  void publish(const std::string& topic, const std::string& event,
               const nlohmann::json& payload) override;

  /// Ends, at once, realtime access that rests on sessions of `user_id` that have ended (sign-out,
  /// a reused refresh token, a new password): joins made with their tokens are withdrawn.
  void sessions_ended(const std::string& user_id);

  /// Where events published here go for the other backend processes of the same database (none
  /// with one process). Set before serving starts; it must outlive the serving.
  void set_relay(realtime::Relay* relay) { relay_ = relay; }
  /// Hands an event that another process published to this process's connections, with
  /// access checked as for one published here.
  void deliver_relayed(const realtime::RelayedEvent& event);
  /// The relay could not hear the other processes for a while: every join here ends with a
  /// reason that is no refusal, so clients join again and fetch what they missed.
  void relay_missed_events();

  /// Starts a graceful stop: idle connections close, busy ones close after their answer.
  void shutdown();
  bool stopping() const { return stopping_; }
  /// Connections still open (HTTP and WebSocket).
  std::size_t open_connections();

 private:
  using AnswerLater = std::function<void(std::function<http::Response()>)>;
  /// Hands an event to this process's connections of `topic`; the access version it used (read
  /// when not given and someone listens).
  std::optional<std::int64_t> fan_out(const std::string& topic, const std::string& event,
                                      const nlohmann::json& payload,
                                      std::optional<std::int64_t> access_version);
  void end_local_sessions(const std::string& user_id);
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
  std::mutex topics_mutex_;
  std::unordered_map<std::string,
                     std::unordered_map<WebsocketSession*, std::weak_ptr<WebsocketSession>>>
      topics_;
  std::mutex error_mutex_;
  AccessLog access_log_;
  boost::asio::thread_pool* workers_ = nullptr;
  realtime::Relay* relay_ = nullptr;
  std::atomic<bool> stopping_{false};
};

/// Splits a request target into the decoded path and the raw query; false when undecodable.
bool split_target(boost::beast::string_view target, std::string& path, std::string& query);

}  // namespace banterly
