#include "backend/listener.hpp"

#include <boost/asio/strand.hpp>

#include <iostream>

#include "backend/http_session.hpp"

namespace banterly {

namespace net = boost::asio;

Listener::Listener(net::io_context& ioc, const net::ip::tcp::endpoint& endpoint,
                   std::shared_ptr<SharedState> state)
    : ioc_(ioc), acceptor_(ioc), state_(std::move(state)) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
}

unsigned short Listener::port() const { return acceptor_.local_endpoint().port(); }

void Listener::run() {
  acceptor_.async_accept(net::make_strand(ioc_), boost::beast::bind_front_handler(
                                                     &Listener::on_accept, shared_from_this()));
}

void Listener::stop() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    // Connections the kernel has already accepted may carry requests: they are served (the
    // server is stopping, so each closes after one answer) rather than reset.
    boost::system::error_code ec;
    self->acceptor_.non_blocking(true, ec);
    while (!ec) {
      net::ip::tcp::socket socket(net::make_strand(self->ioc_));
      self->acceptor_.accept(socket, ec);
      if (!ec) std::make_shared<HttpSession>(std::move(socket), self->state_)->run();
    }
    self->acceptor_.close(ec);
  });
}

void Listener::on_accept(boost::beast::error_code ec, net::ip::tcp::socket socket) {
  // A connection accepted just as the server stops is served like any other, not dropped.
  if (!ec) std::make_shared<HttpSession>(std::move(socket), state_)->run();
  if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
  run();
}

}  // namespace banterly
