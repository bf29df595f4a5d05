#include "listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace banterly::oauth {
namespace {

using namespace std::string_view_literals;

constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr int kReadTimeoutSeconds = 5;
constexpr std::size_t kReadBytes = 8192;

constexpr std::string_view kSuccessBody =
    R"(<!doctype html><html><head><meta charset="utf-8"><title>Signed in</title></head><body style="font-family:system-ui,sans-serif;display:grid;place-items:center;height:100vh;margin:0"><p>You're signed in. You can close this tab and return to the app.</p></body></html>)";
static_assert(kSuccessBody.size() == 265);

// Content-Length is taken from the body's byte size, so it always matches the body.
const std::string kSuccessText =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
    "Content-Length: " +
    std::to_string(kSuccessBody.size()) + "\r\nConnection: close\r\n\r\n" +
    std::string(kSuccessBody);

// The system's own description of the failed socket call, as the page is told it.
hearthkit::Error os_error() { return hearthkit::Error{std::strerror(errno)}; }

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL stops a closed browser connection from raising SIGPIPE. A partial send loops on
    // the rest of the bytes.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // the browser went away; nothing to tell anyone
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Decodes as UTF-8, replacing every malformed sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The length comes from the lead byte's bit pattern. A stray continuation byte or a byte of
    // 0xF8 or above gives 0, which marks it invalid.
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    bool valid = length > 0 && i + length <= bytes.size();
    unsigned code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      valid = (c & 0xC0) == 0x80;
      code = (code << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates. Example: C0 80 decodes to 0,
    // which is below 0x80. The lone 80 byte then fails as a lead byte, so the pair becomes two
    // U+FFFD.
    static constexpr std::array<unsigned, 5> kMinimum{0, 0, 0x80, 0x800, 0x10000};
    if (valid &&
        (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
      valid = false;
    }
    if (valid) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so the bytes after it are examined again as possible lead bytes.
      ++i;
    }
  }
  return out;
}

}  // namespace

const std::string_view kSuccessResponse = kSuccessText;
const std::string_view kNotFoundResponse =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"sv;

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The descriptor already held is closed before taking over the other's, and self-assignment
    // changes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

hearthkit::Result<Listener> bind_loopback() {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return os_error();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, and getsockname reads back the one it picked.
  address.sin_port = 0;
  if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return os_error();
  }
  if (::listen(socket.fd(), SOMAXCONN) != 0) return os_error();
  socklen_t length = sizeof address;
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return os_error();
  }
  // Non-blocking mode makes accept return EAGAIN instead of waiting, so await_callback can keep
  // checking its deadline.
  const int flags = ::fcntl(socket.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return os_error();
  }
  return Listener{std::move(socket), ntohs(address.sin_port)};
}

// Takes the target from the request line after a lossy decode. Example: "GET /cb?code=x
// HTTP/1.1\r\n" gives "/cb?code=x". A line with fewer than two pieces gives an empty string.
std::string request_path(std::string_view request) {
  const std::string text = lossy_utf8(request);
  std::string_view line = text;
  if (const auto end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  // The second piece between runs of whitespace.
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  auto start = line.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return {};
  start = line.find_first_of(kSpace, start);
  if (start == std::string_view::npos) return {};
  start = line.find_first_not_of(kSpace, start);
  if (start == std::string_view::npos) return {};
  const auto end = line.find_first_of(kSpace, start);
  return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

std::optional<std::string> await_callback(Listener listener, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each connection is closed by Socket when this loop iteration ends.
    Socket connection(::accept4(listener.socket.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.fd() < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        std::this_thread::sleep_for(kAcceptPause);
        continue;
      }
      return std::nullopt;
    }
    const int flags = ::fcntl(connection.fd(), F_GETFL);
    // The accepted socket is switched to blocking so that SO_RCVTIMEO limits the read to 5
    // seconds.
    if (flags >= 0) ::fcntl(connection.fd(), F_SETFL, flags & ~O_NONBLOCK);
    timeval read_timeout{kReadTimeoutSeconds, 0};
    ::setsockopt(connection.fd(), SOL_SOCKET, SO_RCVTIMEO, &read_timeout, sizeof read_timeout);
    std::array<char, kReadBytes> buffer{};
    // A single recv reads at most 8192 bytes, which is enough for the request line. A failed or
    // timed-out read gives an empty path, which gets a 404.
    const ssize_t n = ::recv(connection.fd(), buffer.data(), buffer.size(), 0);
    const std::string path =
        request_path(std::string_view(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0));
    if (path.size() >= kCallbackPath.size() && path.starts_with(kCallbackPath)) {
      write_all(connection.fd(), kSuccessResponse);
      // The URL is rebuilt from the loopback address, the bound port and the received path,
      // including any query string.
      return "http://127.0.0.1:" + std::to_string(listener.port) + path;
    }
    write_all(connection.fd(), kNotFoundResponse);
  }
  return std::nullopt;
}

hearthkit::CommandResult oauth_listen(hearthkit::AppHandle& app) {
  auto listener = bind_loopback();
  if (!listener) return listener.error();
  const std::uint16_t port = listener->port;
  try {
    // The listener is moved into the thread, so the socket stays open until await_callback
    // returns. A timeout emits nothing.
    std::thread([&app, listener = std::move(*listener)]() mutable {
      if (auto address = await_callback(std::move(listener), kCallbackTimeout)) {
        app.emit(kCallbackEvent, hearthkit::Json(*address));
      }
    }).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
  // The port is answered straight away, before any callback has arrived.
  return hearthkit::Json(port);
}

}  // namespace banterly::oauth
