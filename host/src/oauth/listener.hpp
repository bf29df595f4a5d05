#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"
#include "hearthkit/result.hpp"

namespace banterly::oauth {

/// The event that carries the callback address to the page.
inline constexpr std::string_view kCallbackEvent = "hearthkit://oauth-callback";
/// How long a listener waits for the browser.
inline constexpr std::chrono::seconds kCallbackTimeout{300};
/// The path prefix that counts as the callback.
inline constexpr std::string_view kCallbackPath = "/auth/callback";

/// What the browser sees after the callback arrived.
extern const std::string_view kSuccessResponse;
/// What any other request gets.
extern const std::string_view kNotFoundResponse;

/// Owns one socket descriptor.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

/// A non-blocking TCP listener on 127.0.0.1 and the port the system chose for it.
struct Listener {
  Socket socket;
  std::uint16_t port = 0;
};

/// Binds a listener to 127.0.0.1:0 in non-blocking accept mode; errors are the system's texts.
hearthkit::Result<Listener> bind_loopback();

/// The path of an HTTP request's first line ("GET /x HTTP/1.1" → "/x"); empty when missing.
std::string request_path(std::string_view request);

/// Waits until a request for the callback path arrives (answered 200) or the timeout passes;
/// other requests are answered 404. Yields "http://127.0.0.1:<port><path>" for the callback.
std::optional<std::string> await_callback(Listener listener, std::chrono::milliseconds timeout);

/// `oauth_listen`: starts a one-shot listener thread that emits the callback event, and answers
/// its port at once.
hearthkit::CommandResult oauth_listen(hearthkit::AppHandle& app);

}  // namespace banterly::oauth
