#include "backend/http_session.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/beast/websocket.hpp>

#include "backend/util/text.hpp"
#include "backend/websocket_session.hpp"

namespace banterly {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace bhttp = beast::http;

HttpSession::HttpSession(net::ip::tcp::socket&& socket, std::shared_ptr<SharedState> state)
    : stream_(std::move(socket)), grace_(stream_.get_executor()), state_(std::move(state)) {
  boost::system::error_code ec;
  auto ep = stream_.socket().remote_endpoint(ec);
  if (!ec) remote_ = ep.address().to_string();
}

HttpSession::~HttpSession() { state_->leave(this); }

void HttpSession::run() {
  state_->join(this);
  net::dispatch(stream_.get_executor(),
                beast::bind_front_handler(&HttpSession::do_read, shared_from_this()));
}

void HttpSession::stop() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    self->closing_ = true;
    if (self->idle_) self->end_idle_wait();
  });
}

void HttpSession::end_idle_wait() {
  // A request whose head is already on its way is still answered; a connection with nothing
  // coming is closed after a moment. Closing at once would drop a head that the kernel holds but
  // the pending read has not taken yet, and with it the answer to a request about to be stored.
  grace_.expires_after(std::chrono::milliseconds(250));
  grace_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || !self->idle_) return;
    beast::error_code ignored;
    if (self->buffer_.size() > 0 || self->stream_.socket().available(ignored) > 0) return;
    self->stream_.cancel();
  });
}

void HttpSession::do_read() {
  if (state_->stopping()) closing_ = true;
  parser_.emplace();
  parser_->header_limit(16 * 1024);
  // The route (and so its limit) is known only after the header; until then allow the largest.
  parser_->body_limit(std::max(state_->config().body_limit, state_->config().upload_limit));
  idle_ = true;
  stream_.expires_after(std::chrono::seconds(state_->config().request_timeout_s));
  bhttp::async_read_header(stream_, buffer_, *parser_,
                           beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
  if (closing_) end_idle_wait();
}

void HttpSession::on_header(beast::error_code ec, std::size_t) {
  idle_ = false;
  grace_.cancel();
  method_.clear();
  started_ = std::chrono::steady_clock::now();
  if (ec == bhttp::error::end_of_stream || ec == net::error::operation_aborted ||
      ec == beast::error::timeout || ec == net::error::eof || ec == net::error::connection_reset) {
    return close();
  }
  if (ec == bhttp::error::body_limit) return refuse_too_large();
  if (ec) {
    method_ = "-";
    target_ = "-";
    auto status = ec == bhttp::error::header_limit ? bhttp::status::request_header_fields_too_large
                                                   : bhttp::status::bad_request;
    return send(http::error_response(http::ErrorStyle::Function, status, "bad_request",
                                     "The request could not be read."),
                false);
  }
  const auto& req = parser_->get();
  method_ = std::string(req.method_string());
  target_ = std::string(req.target());
  const auto limit = state_->body_limit_for(req.method(), req.target());
  if (auto length = parser_->content_length(); length && *length > limit) {
    return refuse_too_large();
  }
  parser_->body_limit(limit);
  bhttp::async_read(stream_, buffer_, *parser_,
                    beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
}

void HttpSession::refuse_too_large() {
  std::string path, query;
  if (method_.empty()) {
    method_ = std::string(parser_->get().method_string());
    target_ = std::string(parser_->get().target());
  }
  split_target(parser_->get().target(), path, query);
  send(http::error_response(state_->router().style_for(path), bhttp::status::payload_too_large,
                            "payload_too_large", "The request body is too large."),
       false);
}

void HttpSession::on_read(beast::error_code ec, std::size_t) {
  if (ec == bhttp::error::body_limit) return refuse_too_large();
  if (ec == net::error::operation_aborted || ec == beast::error::timeout ||
      ec == bhttp::error::end_of_stream || ec == net::error::eof ||
      ec == net::error::connection_reset) {
    return close();
  }
  if (ec) {
    return send(http::error_response(http::ErrorStyle::Function, bhttp::status::bad_request,
                                     "bad_request", "The request could not be read."),
                false);
  }
  try {
    if (beast::websocket::is_upgrade(parser_->get()) && try_upgrade()) return;
  } catch (const std::exception& e) {
    state_->log_error("/realtime/v1/websocket", e.what());
    return send(
        http::error_response(http::ErrorStyle::Function, bhttp::status::internal_server_error,
                             "unexpected_failure", "Something went wrong on the server."),
        false);
  }
  // A kept answer, checked in a few µs without waiting (see SharedState::answer_at_once), goes
  // out from here: the hand-off to a worker and back would cost more than the answer.
  if (auto kept = state_->answer_at_once(parser_->get(), remote_)) {
    return send(std::move(*kept), parser_->get().keep_alive());
  }
  // Any other answer is worked out on a request worker (SQL), never on this I/O thread, or handed
  // on from there to slower work (password hashing); the parser is not touched here until the
  // answer comes back.
  state_->run_request([self = shared_from_this()] {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    self->state_->handle(self->parser_->get(), self->remote_, [self, answered](http::Response res) {
      // One answer per request, whatever went wrong.
      if (answered->exchange(true)) return;
      net::post(self->stream_.get_executor(), [self, res = std::move(res)]() mutable {
        self->send(std::move(res), self->parser_->get().keep_alive());
      });
    });
  });
}

bool HttpSession::try_upgrade() {
  std::string path, query;
  if (!split_target(parser_->get().target(), path, query) || path != "/realtime/v1/websocket") {
    return false;
  }
  auto params = parse_query(query).value_or(Params{});
  auto key = param(params, "apikey").value_or(std::string(parser_->get()["apikey"]));
  auto vsn_text = param(params, "vsn").value_or("1.0.0");
  if (!constant_time_equal(key, state_->config().publishable_key) ||
      (vsn_text != "1.0.0" && vsn_text != "2.0.0")) {
    return false;  // answered by the ordinary handler, which names the problem
  }
  auto vsn = vsn_text == "2.0.0" ? realtime::Vsn::V2 : realtime::Vsn::V1;
  state_->log_access(method_, "/realtime/v1/websocket", 101, 0, remote_);
  stream_.expires_never();
  std::make_shared<WebsocketSession>(stream_.release_socket(), state_, vsn)
      ->run(parser_->release());
  return true;
}

void HttpSession::send(http::Response response, bool keep_alive) {
  response.keep_alive(keep_alive && !closing_ && !state_->stopping());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  started_)
                .count();
  state_->log_access(method_, target_, response.result_int(), ms, remote_);
  pending_ = std::make_shared<http::Response>(std::move(response));
  bool ka = pending_->keep_alive();
  bhttp::async_write(stream_, *pending_,
                     beast::bind_front_handler(&HttpSession::on_write, shared_from_this(), ka));
}

void HttpSession::on_write(bool keep_alive, beast::error_code ec, std::size_t) {
  pending_.reset();
  if (ec || !keep_alive) return close();
  do_read();
}

void HttpSession::close() {
  // Half-close, then drain what the peer still sends (say, the rest of a refused body) for a
  // moment, so it reads our answer instead of a reset.
  beast::error_code ec;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
  if (ec || !stream_.socket().is_open()) {
    stream_.socket().close(ec);
    return;
  }
  stream_.expires_after(std::chrono::seconds(2));
  drain();
}

void HttpSession::drain() {
  auto buf = std::make_shared<std::array<char, 8192>>();
  stream_.async_read_some(net::buffer(*buf),
                          [self = shared_from_this(), buf](beast::error_code ec, std::size_t) {
                            if (ec) {
                              beast::error_code ignored;
                              self->stream_.socket().close(ignored);
                              return;
                            }
                            self->drain();
                          });
}

}  // namespace banterly
