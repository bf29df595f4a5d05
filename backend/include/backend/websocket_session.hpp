#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backend/realtime/broadcast.hpp"
#include "backend/realtime/phoenix.hpp"
#include "backend/shared_state.hpp"

namespace banterly {

/// One realtime connection speaking the Phoenix channel protocol: joins of private topics
/// (authorised per user), heartbeats, access-token updates and server broadcasts. All its
/// state lives on its strand; other threads reach it only through deliver() and stop().
class WebsocketSession : public std::enable_shared_from_this<WebsocketSession> {
 public:
  WebsocketSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<SharedState> state,
                   realtime::Vsn vsn);
  ~WebsocketSession();

  /// Accepts the upgrade request and starts reading.
  void run(http::bhttp::request<http::bhttp::string_body> request);

  /// Queues a broadcast if this connection joined its topic and may still read it. Rights are
  /// checked again only when access rules changed since the last check (see access_version),
  /// on a request worker; the topic's broadcasts wait for that answer, in order.
  void deliver(std::shared_ptr<const realtime::Broadcast> broadcast);

  /// The protocol version this connection speaks.
  realtime::Vsn vsn() const { return vsn_; }

  /// Withdraws this connection's joins that rest on sessions of `user_id` that have ended.
  void end_ended_sessions(const std::string& user_id);

  /// Ends every join with `reason`, so that the client joins again and fetches what it missed.
  void end_all_joins(const std::string& reason);

  /// Closes the connection (server shutdown).
  void stop();

 private:
  struct Join {
    std::optional<std::string> join_ref;
    std::string user_id;
    std::string session_id;  ///< the sign-in session whose token authorised the join
    std::int64_t expires_at_s = 0;
    /// The store's access version when the right to this topic was last confirmed.
    std::int64_t access_version = 0;
    /// Tells this join from a later join of the same topic, for checks that come back late.
    std::uint64_t serial = 0;
    /// Rights are being checked again on a request worker; broadcasts wait here meanwhile.
    bool checking = false;
    /// A session of this user ended while a check was under way: check once more after it.
    bool recheck = false;
    std::deque<std::shared_ptr<const realtime::Broadcast>> held;
  };

  /// What a join's (or a new token's) check on a request worker found: the user, or a refusal,
  /// or a failure.
  struct JoinCheck {
    std::optional<http::AuthUser> user;
    std::int64_t version = 0;
    std::optional<std::string> refusal;
    std::optional<std::string> failure;
  };

  void on_accept(boost::beast::error_code ec);
  void do_read();
  void on_read(boost::beast::error_code ec, std::size_t);
  void handle(const realtime::Frame& frame);
  void handle_join(const realtime::Frame& frame);
  void refuse_join(const realtime::Frame& frame, const std::string& reason);
  void finish_join(const realtime::Frame& frame, const JoinCheck& check);
  void handle_access_token(const realtime::Frame& frame);
  void finish_access_token(const realtime::Frame& frame, const JoinCheck& check);
  /// Checks `token` (and, once it names a user, whatever `then` adds) on a request worker, then
  /// hands the result to `finish` on this connection. The next frame is read only after `finish`,
  /// so frames keep their order; the I/O threads never wait for the queries.
  void check_on_worker(const realtime::Frame& frame, std::string token,
                       std::function<void(JoinCheck&)> then,
                       void (WebsocketSession::*finish)(const realtime::Frame&, const JoinCheck&));
  void end_expired();
  void fail_join(const std::string& topic, const std::string& reason);
  void forget_join(std::map<std::string, Join>::iterator it);
  void deliver_now(std::shared_ptr<const realtime::Broadcast> broadcast);
  void check_again(const std::string& full_topic, Join& join);
  void send_text(const realtime::Frame& frame);
  void queue(std::string data, bool binary);
  void queue(std::shared_ptr<const std::string> data, bool binary);
  void on_write(boost::beast::error_code ec, std::size_t);
  void begin_close(boost::beast::websocket::close_code code);
  void do_close();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<SharedState> state_;
  realtime::Vsn vsn_;
  std::deque<std::pair<std::shared_ptr<const std::string>, bool>> queue_;
  std::map<std::string, Join> joins_;  ///< by full topic, "realtime:channel:{id}"
  bool closed_ = false;
  bool joining_ = false;  ///< a join or a new token is being checked; the next frame waits
  std::uint64_t join_serial_ = 0;
  std::optional<boost::beast::websocket::close_code> close_code_;
};

}  // namespace banterly
