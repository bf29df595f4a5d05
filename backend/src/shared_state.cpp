/*
 * Holds what every connection shares: the router, the sets of live HTTP and websocket sessions,
 * topic subscriptions, the access log and the error log. A request enters through handle, which
 * splits the target and answers CORS preflights, then calls dispatch to find the route, parse the
 * query and check the API key and bearer token before the handler runs. A handler may answer later
 * through answer_later, and answer_at_once serves quick GET routes, declining whatever it cannot
 * answer. publish and sessions_ended act on local websocket sessions and forward through the relay
 * when one is set, while deliver_relayed applies events from other processes. Sessions are copied
 * out under a mutex as weak pointers and called after the lock is released.
 */
#include "backend/shared_state.hpp"

#include <boost/asio/post.hpp>

#include <atomic>
#include <future>
#include <iostream>

#include "backend/db/database.hpp"
#include "backend/http_session.hpp"
#include "backend/util/storage_full.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"
#include "backend/websocket_session.hpp"

namespace banterly {

namespace bhttp = http::bhttp;
namespace net = boost::asio;
using nlohmann::json;

// Only the part before '?' is percent-decoded and checked: it must decode, start with '/' and
// contain no NUL byte. The query is kept undecoded for parse_query. For '/a%20b?x=1' the path
// becomes '/a b' and the query 'x=1'; a target with no '?' gives an empty query.
bool split_target(boost::beast::string_view target, std::string& path, std::string& query) {
  std::string_view t(target.data(), target.size());
  auto q = t.find('?');
  auto decoded = percent_decode(t.substr(0, q), false);
  if (!decoded || decoded->empty() || decoded->front() != '/' ||
      decoded->find('\0') != std::string::npos) {
    return false;
  }
  path = std::move(*decoded);
  query = q == std::string_view::npos ? "" : std::string(t.substr(q + 1));
  return true;
}

bool SharedState::origin_allowed(const std::string& origin) {
  if (origin == "hearthkit://localhost") return true;
  for (std::string_view base : {"http://127.0.0.1", "http://localhost"}) {
    if (origin == base) return true;
    if (origin.rfind(std::string(base) + ":", 0) == 0) {
      auto port = std::string_view(origin).substr(base.size() + 1);
      if (!port.empty() && port.size() <= 5 &&
          port.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
      }
    }
  }
  return false;
}

// Picks a body size cap from the method and target alone. A matching route's own non-zero
// body_limit wins; otherwise, and for an unreadable target or an unknown route, the configured
// default applies.
std::size_t SharedState::body_limit_for(bhttp::verb method,
                                        boost::beast::string_view target) const {
  std::string path, query;
  if (!split_target(target, path, query)) return config_.body_limit;
  auto m = router_.find(method, path);
  if (m.route && m.route->body_limit) return m.route->body_limit;
  return config_.body_limit;
}

namespace {

// One JSON text for a value from outside (a path, a method), with bytes that are not UTF-8
// replaced rather than refused.
void append_json_text(std::string& out, std::string_view text) {
  // With ensure_ascii off and the replace handler, invalid UTF-8 becomes U+FFFD instead of making
  // dump throw. The output includes the surrounding quotes and any escapes.
  out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void SharedState::log_access(const std::string& method, const std::string& target, unsigned status,
                             long long ms, const std::string& remote) {
  // Query strings carry codes and signatures; only the path is logged. Written by hand (keys in
  // the order a JSON object dump gives) since a line is written for every request.
  auto path = std::string_view(target).substr(0, target.find('?'));
  std::string line;
  line.reserve(128 + path.size());
  line += "{\"method\":";
  append_json_text(line, method);
  line += ",\"ms\":";
  line += std::to_string(ms);
  line += ",\"path\":";
  append_json_text(line, path);
  line += ",\"remote\":";
  append_json_text(line, remote);
  line += ",\"status\":";
  line += std::to_string(status);
  line += ",\"time\":\"";
  line += format_iso(now_ms());
  line += "\"}";
  // The line is handed to the background writer, so the request thread never touches the output
  // stream.
  access_log_.append(std::move(line));
}

// With no pool set, the work runs on the caller's thread before this returns.
void SharedState::run_request(std::function<void()> work) {
  if (workers_) {
    net::post(*workers_, std::move(work));
  } else {
    work();
  }
}

// The writer thread starts inside the initializer list and uses mutex_ and the flags right away.
// Those members must therefore be declared before writer_ so that they are constructed first.
AccessLog::AccessLog(std::ostream& out) : out_(out), writer_([this] { write_loop(); }) {}

// stopping_ is set under the lock so the writer cannot miss it between checking its predicate and
// waiting. The writer then writes whatever is still pending and returns, and join waits for that
// to finish.
AccessLog::~AccessLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

// Lines accumulate in a single string. The writer is woken early only once kWakeBytes have built
// up; otherwise it picks the lines up within kInterval.
void AccessLog::append(std::string line) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    pending_ += line;
    pending_ += '\n';
    wake = pending_.size() >= kWakeBytes;
  }
  // The writer looks by itself every kInterval; waking it for every line would cost a thread
  // switch per request.
  if (wake) wake_.notify_one();
}

// Blocks until pending_ is empty and no batch is being written. flush_wanted_ makes the writer's
// wait return at once, and drained_ is notified after each write and whenever the writer finds
// nothing pending.
void AccessLog::flush() {
  std::unique_lock lock(mutex_);
  flush_wanted_ = true;
  wake_.notify_one();
  drained_.wait(lock, [&] { return pending_.empty() && !writing_; });
}

// Each pass waits up to kInterval, or less if stopping, a flush or enough bytes wake it. It then
// swaps the whole pending buffer into batch and writes it with the lock released, so append never
// waits on the stream. writing_ marks that window, so flush cannot return while pending_ is empty
// but a batch is still going out. clear keeps batch's capacity for the next swap.
void AccessLog::write_loop() {
  std::string batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kInterval,
                   [&] { return stopping_ || flush_wanted_ || pending_.size() >= kWakeBytes; });
    flush_wanted_ = false;
    if (pending_.empty()) {
      drained_.notify_all();
      if (stopping_) return;
      continue;
    }
    batch.swap(pending_);
    writing_ = true;
    lock.unlock();
    // One write for everything that came in meanwhile; request threads only append.
    out_.write(batch.data(), static_cast<std::streamsize>(batch.size()));
    out_.flush();
    batch.clear();
    lock.lock();
    writing_ = false;
    drained_.notify_all();
  }
}

// The JSON is built outside the lock, and error_mutex_ only stops lines from different threads
// from mixing on stderr. where goes under the key path, whether it holds a request path or a label
// such as 'io'.
void SharedState::log_error(std::string_view where, std::string_view what) {
  json line = {
      {"time", format_iso(now_ms())}, {"error", std::string(what)}, {"path", std::string(where)}};
  std::lock_guard lock(error_mutex_);
  std::cerr << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

namespace {

// The answer to a request whose handler threw: a full disk is named as such (and is no fault
// of the server's code); anything else is a plain 500.
http::Response server_failure(http::ErrorStyle style, const std::exception& e) {
  // The dynamic_cast yields null for any other exception type, so only StorageFull and types
  // derived from it get 507.
  if (dynamic_cast<const StorageFull*>(&e)) {
    return http::error_response(style, bhttp::status::insufficient_storage, "insufficient_storage",
                                kStorageFullMessage);
  }
  return http::error_response(style, bhttp::status::internal_server_error, "unexpected_failure",
                              "Something went wrong on the server.");
}

/// Every answer's common headers.
http::Response finished(const std::string& origin, bool cors, http::Response res) {
  // CORS headers go only on answers to an allowed origin, and they echo that exact origin. Vary:
  // Origin is set on every answer because the headers differ by origin. prepare_payload comes last
  // so Content-Length matches the final body.
  if (cors) {
    res.set(bhttp::field::access_control_allow_origin, origin);
    res.set(bhttp::field::access_control_expose_headers,
            "content-range, content-disposition, x-supabase-api-version");
  }
  res.set(bhttp::field::vary, "Origin");
  res.set(bhttp::field::server, "banterly-backend");
  res.prepare_payload();
  return res;
}

}  // namespace

// Unless the route deferred, respond is called once at the end. A deferred route answers through
// answer_later instead, which runs the work, turns a throw into a 500 or 507, and responds with
// the common headers added.
void SharedState::handle(const http::Request& req, const std::string& remote,
                         http::Respond respond) {
  std::string path, query;
  http::Response res;
  auto origin = std::string(req[bhttp::field::origin]);
  bool cors = !origin.empty() && origin_allowed(origin);
  auto finish = [origin, cors](http::Response res) {
    return finished(origin, cors, std::move(res));
  };
  bool deferred = false;
  if (!split_target(req.target(), path, query)) {
    res = http::error_response(http::ErrorStyle::Function, bhttp::status::bad_request,
                               "bad_request", "The request path could not be read.");
  } else if (req.method() == bhttp::verb::options) {
    // Any OPTIONS request on any path gets 204, with the allow headers only for an allowed origin.
    // The 11 is Beast's version number for HTTP/1.1.
    res = http::Response{bhttp::status::no_content, 11};
    if (cors) {
      res.set(bhttp::field::access_control_allow_methods, "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      res.set(bhttp::field::access_control_allow_headers,
              "authorization, apikey, content-type, x-client-info, x-supabase-api-version, "
              "accept, accept-profile, content-profile, prefer, range, x-retry-count");
      res.set(bhttp::field::access_control_max_age, "600");
    }
  } else {
    const auto style = router_.style_for(path);
    // Everything is captured by value, because this may run after handle has returned.
    auto answer_later = [this, path, style, respond,
                         finish](const std::function<http::Response()>& work) {
      http::Response out;
      try {
        out = work();
      } catch (const std::exception& e) {
        log_error(path, e.what());
        out = server_failure(style, e);
      }
      respond(finish(std::move(out)));
    };
    // Whatever a route does wrong (a damaged database, an unforeseen input) ends as this
    // request's answer, logged once; it never reaches the connection or its thread.
    try {
      res = dispatch(req, path, query, remote, answer_later, deferred);
    } catch (const std::exception& e) {
      log_error(path, e.what());
      res = server_failure(style, e);
      // Cleared so that this failure answer is sent below.
      deferred = false;
    }
  }
  if (!deferred) respond(finish(std::move(res)));
}

// Fast path for GET routes that have a quick handler. It repeats dispatch's key and bearer checks,
// but any failure returns nullopt rather than an error, leaving the request to the usual path. A
// user token must be known to tokens_.kept_user, and a bearer equal to the publishable key is
// declined. A quick handler may also decline by returning no response.
std::optional<http::Response> SharedState::answer_at_once(const http::Request& req,
                                                          const std::string& remote) {
  if (req.method() != bhttp::verb::get) return std::nullopt;
  try {
    std::string path, query;
    if (!split_target(req.target(), path, query)) return std::nullopt;
    auto match = router_.find(req.method(), path);
    if (!match.route || !match.route->quick) return std::nullopt;
    const auto& route = *match.route;
    auto params = parse_query(query);
    if (!params) return std::nullopt;
    http::RequestContext ctx{req,          path,  std::move(*params), std::move(match.params),
                             std::nullopt, remote};
    // Anything short of a valid key and a kept, unexpired token goes the usual way, which
    // answers it (and keeps the token).
    if (route.access != http::Access::Open &&
        !constant_time_equal(ctx.header("apikey"), config_.publishable_key)) {
      return std::nullopt;
    }
    if (route.access == http::Access::User) {
      auto header = ctx.header("authorization");
      constexpr std::string_view kBearer = "Bearer ";
      if (header.size() <= kBearer.size() ||
          ascii_lower(header.substr(0, kBearer.size())) != "bearer ") {
        return std::nullopt;
      }
      auto token = header.substr(kBearer.size());
      if (token == config_.publishable_key) return std::nullopt;
      auto user = tokens_.kept_user(token);
      if (!user) return std::nullopt;
      ctx.user = std::move(*user);
    }
    auto res = route.quick(ctx);
    if (!res) return std::nullopt;
    auto origin = std::string(req[bhttp::field::origin]);
    return finished(origin, !origin.empty() && origin_allowed(origin), std::move(*res));
  } catch (const std::exception&) {
    // Whatever went wrong is met again, and answered, on the usual way.
    return std::nullopt;
  }
}

// Blocking form of handle: get waits until respond has run, which for a deferred route may happen
// on a worker thread. The atomic flag lets only the first respond set the promise, since a second
// set_value would throw.
http::Response SharedState::handle(const http::Request& req, const std::string& remote) {
  auto answer = std::make_shared<std::promise<http::Response>>();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto future = answer->get_future();
  handle(req, remote, [answer, answered](http::Response res) {
    if (!answered->exchange(true)) answer->set_value(std::move(res));
  });
  return future.get();
}

// Checks run in a fixed order, and each can return an error answer. First the route: 405 if the
// path exists under another method, else 404. Then the query string (400), then the API key unless
// the route is Open (401), then the bearer token for User routes (401, or 403 session_not_found
// when the session has ended). Only then does the handler run with answer_later in its context,
// and its deferred flag is copied out for handle.
http::Response SharedState::dispatch(const http::Request& req, const std::string& path,
                                     const std::string& query, const std::string& remote,
                                     AnswerLater answer_later, bool& deferred) {
  // Until a route is found, errors use the style the router gives this path; after that, they use
  // the route's own style.
  const auto style = router_.style_for(path);
  auto match = router_.find(req.method(), path);
  if (!match.route) {
    if (match.path_known) {
      return http::error_response(style, bhttp::status::method_not_allowed, "method_not_allowed",
                                  "This method is not allowed here.");
    }
    return http::error_response(style, bhttp::status::not_found, "not_found",
                                "Nothing is here: " + path);
  }
  const auto& route = *match.route;
  auto params = parse_query(query);
  if (!params) {
    return http::error_response(route.style, bhttp::status::bad_request, "bad_request",
                                "The query string could not be read.");
  }
  http::RequestContext ctx{req,          path,  std::move(*params), std::move(match.params),
                           std::nullopt, remote};
  if (route.access != http::Access::Open) {
    auto key = ctx.header("apikey");
    if (key.empty()) {
      return http::error_response(route.style, bhttp::status::unauthorized, "no_api_key",
                                  "No API key found in request");
    }
    // The constant-time compare keeps response timing from depending on how much of the key
    // matched.
    if (!constant_time_equal(key, config_.publishable_key)) {
      return http::error_response(route.style, bhttp::status::unauthorized, "invalid_api_key",
                                  "Invalid API key");
    }
  }
  if (route.access == http::Access::User) {
    auto header = ctx.header("authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The scheme word is matched case-insensitively, so 'bearer xyz' and 'BEARER xyz' both pass. A
    // header of just 'Bearer ' (size 7, not more) is refused.
    if (header.size() <= kBearer.size() ||
        ascii_lower(header.substr(0, kBearer.size())) != "bearer ") {
      return http::error_response(route.style, bhttp::status::unauthorized, "no_authorization",
                                  "This endpoint requires a valid Bearer token");
    }
    auto token = header.substr(kBearer.size());
    // The publishable key passes the format check but is not a user token, so it gets its own
    // message before verification.
    if (token == config_.publishable_key) {
      return http::error_response(route.style, bhttp::status::unauthorized, "no_authorization",
                                  "This endpoint requires a signed-in user");
    }
    auto verified = tokens_.verify(token);
    if (auto* err = std::get_if<auth::TokenError>(&verified)) {
      auto status = err->problem == auth::TokenProblem::SessionEnded ? bhttp::status::forbidden
                                                                     : bhttp::status::unauthorized;
      auto code =
          err->problem == auth::TokenProblem::SessionEnded ? "session_not_found" : "bad_jwt";
      return http::error_response(route.style, status, code, err->message);
    }
    ctx.user = std::get<http::AuthUser>(std::move(verified));
  }
  ctx.answer_later = std::move(answer_later);
  auto res = route.handler(ctx);
  deferred = ctx.deferred;
  return res;
}

// Sessions register raw pointers here. Each must leave before it is destroyed, because shutdown
// and the fan-outs call weak_from_this on every pointer in the set.
void SharedState::join(HttpSession* s) {
  std::lock_guard lock(mutex_);
  http_sessions_.insert(s);
}

void SharedState::leave(HttpSession* s) {
  std::lock_guard lock(mutex_);
  http_sessions_.erase(s);
}

void SharedState::join(WebsocketSession* s) {
  std::lock_guard lock(mutex_);
  ws_sessions_.insert(s);
}

void SharedState::leave(WebsocketSession* s) {
  std::lock_guard lock(mutex_);
  ws_sessions_.erase(s);
}

// Entries are keyed by raw pointer and held weakly, so a subscription never keeps a session alive.
void SharedState::subscribe(const std::string& topic,
                            const std::shared_ptr<WebsocketSession>& session) {
  std::lock_guard lock(topics_mutex_);
  topics_[topic].emplace(session.get(), session);
}

// A topic with no subscribers left is dropped, so fan_out's lookup for a topic nobody listens to
// returns early.
void SharedState::unsubscribe(const std::string& topic, WebsocketSession* session) {
  std::lock_guard lock(topics_mutex_);
  auto it = topics_.find(topic);
  if (it == topics_.end()) return;
  it->second.erase(session);
  if (it->second.empty()) topics_.erase(it);
}

void SharedState::publish(const std::string& topic, const std::string& event, const json& payload) {
  // The access version is read only when someone here listens (one query per publish would
  // cost a round trip for every reader of a send on PostgreSQL); it travels with the event when
  // read, and a receiver without it reads the current one, which is never older.
  const auto version = fan_out(topic, event, payload, std::nullopt);
  if (relay_) {
    relay_->send({realtime::RelayedEvent::Kind::Broadcast, topic, event, payload, version, {}});
  }
}

// Events from other processes are only fanned out locally and never sent back to the relay, so
// they do not echo between processes.
void SharedState::deliver_relayed(const realtime::RelayedEvent& e) {
  if (e.kind == realtime::RelayedEvent::Kind::SessionsEnded) return end_local_sessions(e.user_id);
  fan_out(e.topic, e.event, e.payload, e.access_version);
}

// Every join of every local websocket session is ended, whatever its topics, because there is no
// record of which events were lost.
void SharedState::relay_missed_events() {
  std::vector<std::weak_ptr<WebsocketSession>> targets;
  {
    std::lock_guard lock(mutex_);
    for (auto* s : ws_sessions_) targets.emplace_back(s->weak_from_this());
  }
  for (const auto& weak : targets) {
    if (auto s = weak.lock()) {
      s->end_all_joins("Live updates were interrupted on the server; join again to catch up");
    }
  }
}

// Copies the live subscribers out under topics_mutex_, then delivers without holding the lock.
// Expired weak pointers are skipped but left in the map. The broadcast is built once for the
// protocol versions in use; with subscribers only on V1, v1 is true and v2 false. The store is
// asked for the access version only when none was passed in and someone is listening, and the
// version used is returned.
std::optional<std::int64_t> SharedState::fan_out(const std::string& topic, const std::string& event,
                                                 const json& payload,
                                                 std::optional<std::int64_t> access_version) {
  std::vector<std::shared_ptr<WebsocketSession>> targets;
  {
    std::lock_guard lock(topics_mutex_);
    auto it = topics_.find(topic);
    if (it == topics_.end()) return access_version;
    targets.reserve(it->second.size());
    for (const auto& [raw, weak] : it->second) {
      if (auto s = weak.lock()) targets.push_back(std::move(s));
    }
  }
  if (targets.empty()) return access_version;
  bool v1 = false, v2 = false;
  for (const auto& s : targets) (s->vsn() == realtime::Vsn::V1 ? v1 : v2) = true;
  if (!access_version) access_version = store_.access_version();
  auto broadcast = realtime::make_broadcast(topic, event, payload, *access_version, v1, v2);
  for (const auto& s : targets) s->deliver(broadcast);
  return access_version;
}

// Local sessions end first, then other processes are told through the relay if one is set.
void SharedState::sessions_ended(const std::string& user_id) {
  end_local_sessions(user_id);
  if (relay_)
    relay_->send({realtime::RelayedEvent::Kind::SessionsEnded, {}, {}, {}, std::nullopt, user_id});
}

void SharedState::end_local_sessions(const std::string& user_id) {
  std::vector<std::weak_ptr<WebsocketSession>> targets;
  {
    std::lock_guard lock(mutex_);
    for (auto* s : ws_sessions_) targets.emplace_back(s->weak_from_this());
  }
  for (const auto& weak : targets) {
    if (auto s = weak.lock()) s->end_ended_sessions(user_id);
  }
}

// Counts the HTTP and websocket sessions still registered. serve's drain loop stops the I/O
// context when this reaches zero.
std::size_t SharedState::open_connections() {
  std::lock_guard lock(mutex_);
  return http_sessions_.size() + ws_sessions_.size();
}

// stopping_ is set before anything is stopped. Sessions are copied out under mutex_ and stopped
// after it is released, so no lock is held while session code runs.
void SharedState::shutdown() {
  stopping_ = true;
  std::vector<std::weak_ptr<HttpSession>> http;
  std::vector<std::weak_ptr<WebsocketSession>> ws;
  {
    std::lock_guard lock(mutex_);
    for (auto* s : http_sessions_) http.emplace_back(s->weak_from_this());
    for (auto* s : ws_sessions_) ws.emplace_back(s->weak_from_this());
  }
  for (const auto& weak : http) {
    if (auto s = weak.lock()) s->stop();
  }
  for (const auto& weak : ws) {
    if (auto s = weak.lock()) s->stop();
  }
}

}  // namespace banterly
