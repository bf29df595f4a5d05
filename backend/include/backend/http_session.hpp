#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "backend/shared_state.hpp"

namespace banterly {

/// One HTTP connection: reads requests (headers first, so the route's body limit applies before
/// the body is read), answers them in order, and hands WebSocket upgrades on.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<SharedState> state);
  ~HttpSession();

  void run();
  /// Closes the connection if it waits for a request; otherwise after the current answer.
  void stop();

 private:
  void do_read();
  void on_header(boost::beast::error_code ec, std::size_t);
  void on_read(boost::beast::error_code ec, std::size_t);
  void send(http::Response response, bool keep_alive);
  void on_write(bool keep_alive, boost::beast::error_code ec, std::size_t);
  void close();
  void drain();
  void end_idle_wait();
  bool try_upgrade();
  void refuse_too_large();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  boost::asio::steady_timer grace_;
  std::shared_ptr<SharedState> state_;
  std::optional<http::bhttp::request_parser<http::bhttp::string_body>> parser_;
  std::shared_ptr<http::Response> pending_;
  std::string remote_;
  std::string method_;
  std::string target_;
  std::chrono::steady_clock::time_point started_;
  bool idle_ = false;
  bool closing_ = false;
};

}  // namespace banterly
