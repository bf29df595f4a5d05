#include "backend/websocket_session.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>

#include "backend/realtime/topic_access.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"

namespace banterly {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;
using nlohmann::json;
using realtime::Frame;

namespace {
constexpr std::string_view kPrefix = "realtime:";
constexpr std::size_t kMaxMessage = 64 * 1024;
constexpr std::size_t kMaxQueue = 1024;

std::string sub_topic(const std::string& topic) {
  return topic.rfind(kPrefix, 0) == 0 ? topic.substr(kPrefix.size()) : topic;
}
}  // namespace

WebsocketSession::WebsocketSession(net::ip::tcp::socket&& socket,
                                   std::shared_ptr<SharedState> state, realtime::Vsn vsn)
    : ws_(std::move(socket)), state_(std::move(state)), vsn_(vsn) {}

WebsocketSession::~WebsocketSession() {
  for (const auto& [topic, join] : joins_) state_->unsubscribe(sub_topic(topic), this);
  state_->leave(this);
}

void WebsocketSession::run(http::bhttp::request<http::bhttp::string_body> request) {
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  // Clients heartbeat every 25 seconds; a connection silent for a minute is gone.
  timeouts.idle_timeout = std::chrono::seconds(60);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  ws_.read_message_max(kMaxMessage);
  ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
    res.set(http::bhttp::field::server, "banterly-backend");
  }));
  auto req = std::make_shared<http::bhttp::request<http::bhttp::string_body>>(std::move(request));
  net::dispatch(ws_.get_executor(), [self = shared_from_this(), req] {
    self->ws_.async_accept(*req, [self, req](beast::error_code ec) { self->on_accept(ec); });
  });
}

void WebsocketSession::on_accept(beast::error_code ec) {
  if (ec) return;
  state_->join(this);
  do_read();
}

void WebsocketSession::stop() {
  net::post(ws_.get_executor(), [self = shared_from_this()] {
    if (self->closed_) return;
    self->begin_close(websocket::close_code::going_away);
  });
}

void WebsocketSession::do_read() {
  ws_.async_read(buffer_,
                 beast::bind_front_handler(&WebsocketSession::on_read, shared_from_this()));
}

void WebsocketSession::on_read(beast::error_code ec, std::size_t) {
  if (ec) {
    closed_ = true;
    return;
  }
  if (ws_.got_text()) {
    auto text = beast::buffers_to_string(buffer_.data());
    try {
      if (auto frame = realtime::decode_text(text, vsn_)) handle(*frame);
    } catch (const std::exception& e) {
      // One frame's failure (a damaged database, say) ends this connection, never the server.
      state_->log_error("/realtime/v1/websocket", e.what());
      buffer_.consume(buffer_.size());
      return begin_close(websocket::close_code::internal_error);
    }
  }
  // Binary frames from clients are broadcasts to other clients, which this server does not
  // relay: only the server announces changes.
  buffer_.consume(buffer_.size());
  // A join being checked reads on when its answer is sent, so frames keep their order.
  if (!joining_) do_read();
}

void WebsocketSession::handle(const Frame& f) {
  if (f.topic == "phoenix" && f.event == "heartbeat") {
    end_expired();
    return send_text(realtime::reply(f, true, json::object()));
  }
  if (f.event == "phx_join") return handle_join(f);
  auto it = joins_.find(f.topic);
  if (it == joins_.end()) {
    if (f.ref) send_text(realtime::reply(f, false, {{"reason", "unmatched topic"}}));
    return;
  }
  if (f.event == "phx_leave") {
    forget_join(it);
    return send_text(realtime::reply(f, true, json::object()));
  }
  if (f.event == "access_token") return handle_access_token(f);
  if (f.ref) {
    send_text(realtime::reply(
        f, false, {{"reason", "Unauthorized: clients may not " + f.event + " on this topic"}}));
  }
}

void WebsocketSession::handle_join(const Frame& f) {
  // Only a boolean true asks for a private topic; any other type is a malformed join.
  bool is_private = false;
  if (auto config = f.payload.find("config"); config != f.payload.end() && config->is_object()) {
    auto p = config->find("private");
    is_private = p != config->end() && p->is_boolean() && p->get<bool>();
  }
  if (!is_private) {
    return refuse_join(f, "Unauthorized: only private topics are served; join with config.private");
  }
  auto token = f.payload.value("access_token", json());
  if (!token.is_string() || token.get<std::string>() == state_->config().publishable_key) {
    return refuse_join(f, "Unauthorized: sign in to join private topics");
  }
  // The token and the right to the topic are checked with queries, on a request worker.
  check_on_worker(
      f, token.get<std::string>(),
      [state = state_, topic = sub_topic(f.topic)](JoinCheck& check) {
        // Read before the check: a change committed meanwhile has a newer version and so is
        // checked again at the next broadcast.
        check.version = state->store().access_version();
        auto allowed = realtime::authorize_topic(state->store(), check.user->id, topic);
        if (!allowed) check.refusal = allowed.error().message;
      },
      &WebsocketSession::finish_join);
}

void WebsocketSession::check_on_worker(const Frame& f, std::string token,
                                       std::function<void(JoinCheck&)> then,
                                       void (WebsocketSession::*finish)(const Frame&,
                                                                        const JoinCheck&)) {
  joining_ = true;
  state_->run_request(
      [self = shared_from_this(), f, token = std::move(token), then = std::move(then), finish] {
        JoinCheck check;
        try {
          auto verified = self->state_->tokens().verify(token);
          if (auto* err = std::get_if<auth::TokenError>(&verified)) {
            check.refusal = "Unauthorized: " + err->message;
          } else {
            check.user = std::get<http::AuthUser>(std::move(verified));
            if (then) then(check);
          }
        } catch (const std::exception& e) {
          check.failure = e.what();
        }
        net::post(self->ws_.get_executor(), [self, f, check = std::move(check), finish] {
          self->joining_ = false;
          ((*self).*finish)(f, check);
          if (!self->closed_) self->do_read();
        });
      });
}

void WebsocketSession::refuse_join(const Frame& f, const std::string& reason) {
  if (auto it = joins_.find(f.topic); it != joins_.end()) forget_join(it);
  send_text(realtime::reply(f, false, {{"reason", reason}}));
}

void WebsocketSession::finish_join(const Frame& f, const JoinCheck& check) {
  if (closed_) return;
  if (check.failure) {
    // As with any frame's failure: this connection ends, never the server.
    state_->log_error("/realtime/v1/websocket", *check.failure);
    return begin_close(websocket::close_code::internal_error);
  }
  if (check.refusal) return refuse_join(f, *check.refusal);
  const auto& user = *check.user;
  joins_[f.topic] =
      Join{f.join_ref, user.id, user.session_id, user.expires_at_s, check.version, ++join_serial_};
  // Only prefixed topics receive broadcasts (they are published as "realtime:" + topic).
  if (f.topic.rfind(kPrefix, 0) == 0) state_->subscribe(sub_topic(f.topic), shared_from_this());
  send_text(realtime::reply(f, true, json::object()));
}

void WebsocketSession::handle_access_token(const Frame& f) {
  auto token = f.payload.value("access_token", json());
  if (!token.is_string()) return;
  // The token's session is checked with a query, on a request worker as a join's is.
  check_on_worker(f, token.get<std::string>(), nullptr, &WebsocketSession::finish_access_token);
}

void WebsocketSession::finish_access_token(const Frame& f, const JoinCheck& check) {
  if (closed_) return;
  if (check.failure) {
    state_->log_error("/realtime/v1/websocket", *check.failure);
    return begin_close(websocket::close_code::internal_error);
  }
  auto it = joins_.find(f.topic);
  if (it == joins_.end()) return;  // withdrawn while the token was checked
  if (check.refusal) return fail_join(f.topic, *check.refusal);
  auto& join = it->second;
  const auto& user = *check.user;
  if (user.id != join.user_id) {
    return fail_join(f.topic, "Unauthorized: the access token belongs to another user");
  }
  join.session_id = user.session_id;
  join.expires_at_s = user.expires_at_s;
  if (f.ref) send_text(realtime::reply(f, true, json::object()));
}

void WebsocketSession::end_expired() {
  const auto now_s = now_ms() / 1000;
  std::vector<std::string> expired;
  for (const auto& [topic, join] : joins_) {
    if (join.expires_at_s <= now_s) expired.push_back(topic);
  }
  for (const auto& topic : expired) fail_join(topic, "Unauthorized: access token has expired");
}

void WebsocketSession::end_all_joins(const std::string& reason) {
  net::post(ws_.get_executor(), [self = shared_from_this(), reason] {
    std::vector<std::string> topics;
    for (const auto& [topic, join] : self->joins_) topics.push_back(topic);
    for (const auto& topic : topics) self->fail_join(topic, reason);
  });
}

void WebsocketSession::end_ended_sessions(const std::string& user_id) {
  net::post(ws_.get_executor(), [self = shared_from_this(), user_id] {
    // Each join of that user is checked again on a request worker (its session first), and its
    // broadcasts wait for the answer, so none reaches a session that ended.
    for (auto& [topic, join] : self->joins_) {
      if (join.user_id != user_id) continue;
      if (join.checking) {
        join.recheck = true;  // that check may have read the session before it ended
      } else {
        self->check_again(topic, join);
      }
    }
  });
}

void WebsocketSession::fail_join(const std::string& topic, const std::string& reason) {
  auto it = joins_.find(topic);
  if (it == joins_.end()) return;
  auto join_ref = it->second.join_ref;
  forget_join(it);
  // The client marks the channel errored and rejoins with its newest token; a join with a bad
  // token is then refused with a message naming the reason.
  send_text(Frame{join_ref, join_ref, topic, "phx_error", {{"reason", reason}}});
}

void WebsocketSession::forget_join(std::map<std::string, Join>::iterator it) {
  if (it->first.rfind(kPrefix, 0) == 0) state_->unsubscribe(sub_topic(it->first), this);
  joins_.erase(it);
}

void WebsocketSession::deliver(std::shared_ptr<const realtime::Broadcast> b) {
  net::post(ws_.get_executor(),
            [self = shared_from_this(), b = std::move(b)] { self->deliver_now(b); });
}

void WebsocketSession::deliver_now(std::shared_ptr<const realtime::Broadcast> b) {
  auto it = joins_.find(b->full_topic);
  if (it == joins_.end() || closed_) return;
  auto& join = it->second;
  if (join.checking) {
    join.held.push_back(std::move(b));
    return;
  }
  if (join.expires_at_s <= now_ms() / 1000) {
    return fail_join(b->full_topic, "Unauthorized: access token has expired");
  }
  // Rights may have changed since the join (removed from a channel, signed out): unless nothing
  // that decides access changed since the last check, this broadcast waits for a new one.
  if (b->access_version > join.access_version) {
    join.held.push_back(std::move(b));
    return check_again(it->first, join);
  }
  queue(b->frame(vsn_), b->binary(vsn_));
}

void WebsocketSession::check_again(const std::string& full_topic, Join& join) {
  join.checking = true;
  // The queries run on a request worker: the I/O threads keep writing to every other connection.
  state_->run_request([self = shared_from_this(), topic = full_topic, user_id = join.user_id,
                       session_id = join.session_id, serial = join.serial] {
    std::optional<std::int64_t> confirmed;  // the version now confirmed, if still allowed
    std::optional<std::string> refusal;
    std::optional<std::string> failure;
    try {
      auto& store = self->state_->store();
      const auto current = store.access_version();
      if (!store.session_active(session_id, user_id)) {
        refusal = "Unauthorized: the session has ended";
      } else if (!realtime::authorize_topic(store, user_id, sub_topic(topic))) {
        refusal = "Unauthorized: access to this topic was withdrawn";
      } else {
        confirmed = current;
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
    net::post(self->ws_.get_executor(), [self, topic, serial, confirmed, refusal, failure] {
      auto it = self->joins_.find(topic);
      if (it == self->joins_.end() || it->second.serial != serial) return;  // left meanwhile
      auto& join = it->second;
      join.checking = false;
      if (failure) {
        self->state_->log_error("/realtime/v1/websocket", *failure);
        return self->fail_join(topic, "The server could not check access to this topic");
      }
      if (refusal) return self->fail_join(topic, *refusal);
      if (join.recheck) {
        // A session of this user ended during the check: what is held waits for one more.
        join.recheck = false;
        return self->check_again(topic, join);
      }
      join.access_version = std::max(join.access_version, *confirmed);
      auto held = std::move(join.held);
      join.held.clear();
      // In order; one published after yet another change starts a new check and holds the rest.
      for (auto& b : held) self->deliver_now(std::move(b));
    });
  });
}

void WebsocketSession::send_text(const Frame& frame) {
  queue(realtime::encode_text(frame, vsn_), false);
}

void WebsocketSession::queue(std::string data, bool binary) {
  queue(std::make_shared<const std::string>(std::move(data)), binary);
}

void WebsocketSession::queue(std::shared_ptr<const std::string> data, bool binary) {
  if (closed_) return;
  if (queue_.size() >= kMaxQueue) {
    // A reader this far behind is gone or stuck; dropping it is better than unbounded memory.
    begin_close(websocket::close_code::policy_error);
    return;
  }
  queue_.emplace_back(std::move(data), binary);
  if (queue_.size() > 1) return;
  ws_.binary(binary);
  ws_.async_write(net::buffer(*queue_.front().first),
                  beast::bind_front_handler(&WebsocketSession::on_write, shared_from_this()));
}

void WebsocketSession::begin_close(websocket::close_code code) {
  // A close may not overlap a write: it follows the last queued frame.
  closed_ = true;
  close_code_ = code;
  if (queue_.empty()) do_close();
}

void WebsocketSession::do_close() {
  ws_.async_close(*close_code_, [self = shared_from_this()](beast::error_code) {});
}

void WebsocketSession::on_write(beast::error_code ec, std::size_t) {
  if (ec) {
    closed_ = true;
    queue_.clear();
    return;
  }
  queue_.pop_front();
  if (queue_.empty()) {
    if (close_code_) do_close();
    return;
  }
  ws_.binary(queue_.front().second);
  ws_.async_write(net::buffer(*queue_.front().first),
                  beast::bind_front_handler(&WebsocketSession::on_write, shared_from_this()));
}

}  // namespace banterly
