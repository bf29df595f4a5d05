#pragma once
// Shared plumbing of the backend benchmarks: starts a seeded backend on a temporary data folder,
// signs demo people in, and speaks keep-alive HTTP to it.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

inline constexpr const char* kKey = "sb_publishable_banterly_local_demo_key_0000001";
inline constexpr const char* kSpace = "00000000-0000-4000-8000-000000005001";
inline constexpr const char* kGeneral = "00000000-0000-4000-8000-000000007001";
inline constexpr const char* kPassword = "banterly-demo";

/// A demo account that reads #general.
struct Person {
  std::string id, email;
};
inline const std::vector<Person>& readers_of_general() {
  static const std::vector<Person> people = {
      {"00000000-0000-4000-8000-000000000001", "ann@example.com"},
      {"00000000-0000-4000-8000-000000000002", "ben@example.com"},
      {"00000000-0000-4000-8000-000000000003", "cara@example.com"},
      {"00000000-0000-4000-8000-000000000005", "eve@example.com"},
      {"00000000-0000-4000-8000-000000000007", "gia@example.com"},
      {"00000000-0000-4000-8000-000000000008", "hal@example.com"}};
  return people;
}

/// A backend process of its own: `serve --seed` on a free port and a temporary data folder,
/// stopped with SIGTERM (so it answers what is in flight and closes the database) and removed.
class Backend {
 public:
  /// `binary`: the banterly-backend executable; `extra`: more `serve` flags.
  Backend(const std::string& binary, const std::vector<std::string>& extra = {});
  /// As above on the given data folder (kept at the end), seeding only when `seed`: several
  /// processes of one deployment share a data folder (its signing secret and files).
  Backend(const std::string& binary, const std::vector<std::string>& extra,
          const std::string& data_dir, bool seed);
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  unsigned short port() const { return port_; }
  const std::string& data_dir() const { return dir_; }
  /// Stops the process and waits for it; safe to call twice.
  void stop();
  /// CPU time the process has used so far (user and system), in seconds.
  double cpu_seconds() const;

 private:
  int pid_ = -1;
  unsigned short port_ = 0;
  std::string dir_;
  bool own_dir_ = true;
};

/// CPU time this process (the load generator) has used so far, in seconds.
double own_cpu_seconds();

/// The backend executable next to this benchmark (both build into bin/), or $BANTERLY_BACKEND.
std::string default_backend_binary(const char* argv0);

/// One keep-alive HTTP connection.
class HttpClient {
 public:
  explicit HttpClient(unsigned short port);
  /// Sends one request and reads the answer; reconnects once when the server closed the
  /// connection between requests.
  bhttp::response<bhttp::string_body> request(bhttp::verb method, const std::string& target,
                                              const std::string& token,
                                              const std::string& body = {});

 private:
  void connect();
  net::io_context ioc_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  unsigned short port_;
};

/// Signs `email` in with the demo password; the access token.
std::string sign_in(unsigned short port, const std::string& email);

/// Counts rows of the stopped backend's database (`sql` yields one integer).
std::int64_t count_rows(const std::string& data_dir, const std::string& sql);

/// Latency figures in milliseconds over a set of samples (microseconds).
struct Percentiles {
  double p50 = 0, p95 = 0, p99 = 0, max = 0;
};
inline Percentiles percentiles(std::vector<std::int64_t> us) {
  Percentiles p;
  if (us.empty()) return p;
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    auto i = static_cast<std::size_t>(q * static_cast<double>(us.size() - 1) + 0.5);
    return static_cast<double>(us[std::min(i, us.size() - 1)]) / 1000.0;
  };
  p.p50 = at(0.50);
  p.p95 = at(0.95);
  p.p99 = at(0.99);
  p.max = static_cast<double>(us.back()) / 1000.0;
  return p;
}

/// Integer command-line option `--name N`, or `fallback`.
long option(int argc, char** argv, const std::string& name, long fallback);
/// Text command-line option `--name V`, or `fallback`.
std::string text_option(int argc, char** argv, const std::string& name,
                        const std::string& fallback);

}  // namespace bench
