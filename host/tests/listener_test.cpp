/*
 * Tests the loopback OAuth callback listener over real sockets, playing the browser either through
 * curl or through raw connections from exchange. The fixture runs await_callback on a worker
 * thread, checks the bytes each connection receives, and then checks the URL the wait yields. A
 * request that misses the callback path gets kNotFoundResponse and leaves the wait running, so one
 * test can send several connections before the one that ends it.
 */
#include "oauth/listener.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "fake_app.hpp"
#include "private_session.hpp"

namespace banterly::oauth {
namespace {

using namespace std::chrono_literals;
using banterly::testing::capture;

// The status line and headers that curl -i prints before the success page; the first test checks
// that exactly the 265 announced bytes follow them.
constexpr std::string_view kSuccessHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 265\r\n"
    "Connection: close\r\n\r\n";

// Connects to the loopback port; -1 when nothing listens.
int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // On success the caller owns the descriptor and must close it.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` (possibly nothing) on a raw connection and reads the whole answer.
std::string exchange(std::uint16_t port, std::string_view request) {
  const int fd = connect_to(port);
  // A refused connection becomes a string that no response equals, so the expectation fails
  // instead of hanging.
  if (fd < 0) return "<refused>";
  if (!request.empty()) ::send(fd, request.data(), request.size(), 0);
  std::string answer;
  char buffer[1024];
  // recv returns 0 only when the server closes its side, so this reads until the listener has
  // answered and closed.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
  ::close(fd);
  return answer;
}

class AwaitCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bound = bind_loopback();
    ASSERT_TRUE(bound.ok()) << bound.error().message;
    port = bound->port;
    // The listener moves into the task, which waits up to 30 s. A std::async future blocks in its
    // destructor until the task ends, so each fixture test must send a callback that ends the
    // wait, or teardown stalls for the whole timeout.
    result = std::async(std::launch::async, [listener = std::move(*bound)]() mutable {
      return await_callback(std::move(listener), 30s);
    });
  }

  std::uint16_t port = 0;
  std::future<std::optional<std::string>> result;
};

TEST_F(AwaitCallbackTest, ABrowserCallbackWithAQueryIsAnsweredAndYielded) {
  const std::string url =
      "http://127.0.0.1:" + std::to_string(port) + "/auth/callback?code=a1b2&state=x%20y";
  const std::string answer = capture("curl -s -i '" + url + "'");
  EXPECT_EQ(answer, kSuccessResponse);
  EXPECT_TRUE(answer.starts_with(kSuccessHead));
  EXPECT_EQ(answer.size() - kSuccessHead.size(), 265U);
  // The yielded URL keeps the query exactly as sent, still percent-encoded.
  EXPECT_EQ(result.get(), url);
}

TEST_F(AwaitCallbackTest, OtherPathsGet404AndTheWaitGoesOn) {
  const std::string not_found = exchange(port, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(not_found, kNotFoundResponse);
  EXPECT_EQ(not_found.size(), 64U);
  EXPECT_EQ(exchange(port, "GET /auth/callbac HTTP/1.1\r\n\r\n"), kNotFoundResponse);
  // A longer path that starts with the callback path is accepted and ends the wait, while the
  // shorter one above is not.
  EXPECT_EQ(exchange(port, "GET /auth/callbackXYZ HTTP/1.1\r\n\r\n"), kSuccessResponse);
  EXPECT_EQ(result.get(), "http://127.0.0.1:" + std::to_string(port) + "/auth/callbackXYZ");
}

TEST_F(AwaitCallbackTest, ASilentConnectionIsAnswered404AfterItsReadTimeout) {
  // Nothing is sent, so the 404 arrives only after the listener's own read times out, and the wait
  // goes on.
  EXPECT_EQ(exchange(port, ""), kNotFoundResponse);
  // Neither the method nor the HTTP version matters.
  EXPECT_EQ(exchange(port, "POST /auth/callback HTTP/1.0\r\n\r\n"), kSuccessResponse);
  EXPECT_EQ(result.get(), "http://127.0.0.1:" + std::to_string(port) + "/auth/callback");
}

TEST(AwaitCallbackTimeoutTest, YieldsNothingAndClosesThePort) {
  auto bound = bind_loopback();
  ASSERT_TRUE(bound.ok());
  const std::uint16_t port = bound->port;
  // Once the consumed listener stops waiting, its port is no longer bound, so the connect is
  // refused.
  EXPECT_EQ(await_callback(std::move(*bound), 300ms), std::nullopt);
  EXPECT_EQ(connect_to(port), -1);
}

TEST(OauthListenTest, TwoCallsGiveTwoListenersThatEachEmitTheirCallback) {
  banterly::testing::FakeApp app;
  const auto first = oauth_listen(app);
  const auto second = oauth_listen(app);
  ASSERT_TRUE(first.ok() && second.ok());
  const auto first_port = first->get<int>();
  const auto second_port = second->get<int>();
  EXPECT_NE(first_port, second_port);
  EXPECT_GE(first_port, 1);
  EXPECT_LE(first_port, 65535);

  // The second listener is answered first, so each must emit its own event independently of call
  // order.
  EXPECT_EQ(exchange(second_port, "GET /auth/callback?code=2 HTTP/1.1\r\n\r\n"), kSuccessResponse);
  EXPECT_EQ(exchange(first_port, "GET /auth/callback?code=1 HTTP/1.1\r\n\r\n"), kSuccessResponse);
  const auto events = app.wait_for_events(2);
  ASSERT_EQ(events.size(), 2U);
  // A set, because the events may arrive in either order.
  std::set<std::string> payloads;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "hearthkit://oauth-callback");
    payloads.insert(payload.get<std::string>());
  }
  EXPECT_EQ(payloads,
            (std::set<std::string>{
                "http://127.0.0.1:" + std::to_string(first_port) + "/auth/callback?code=1",
                "http://127.0.0.1:" + std::to_string(second_port) + "/auth/callback?code=2"}));
}

struct PathCase {
  std::string_view request;
  std::string_view path;
};

class RequestPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPathTest, TakesTheSecondPieceOfTheFirstLine) {
  EXPECT_EQ(request_path(GetParam().request), GetParam().path);
}

// Any run of spaces or tabs separates pieces and leading blanks are skipped. A line break ends the
// first line, so the path must be on it. A missing version still yields the path. In the last case
// the valid multibyte sequence passes through and the stray byte becomes the three-byte
// replacement sequence.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestPathTest,
    ::testing::Values(PathCase{"GET /auth/callback?a=1 HTTP/1.1\r\nHost: x\r\n",
                               "/auth/callback?a=1"},
                      PathCase{"GET  \t/x   HTTP/1.1\n", "/x"},
                      PathCase{"  GET /lead HTTP/1.1\r\n", "/lead"},
                      PathCase{"GET\r\n/next-line HTTP/1.1", ""}, PathCase{"", ""},
                      PathCase{"GET", ""}, PathCase{"GET /only", "/only"},
                      PathCase{"GET /caf\xC3\xA9\xFF HTTP/1.1", "/caf\xC3\xA9\xEF\xBF\xBD"}));

}  // namespace
}  // namespace banterly::oauth
