/*
 * Starts a backend server as a child process, learns the port it picked from its log file, and
 * later ends it with SIGTERM and removes the folder it created. Around that sit the helpers a
 * benchmark uses against the running server. A Backend's constructor returns only once the port is
 * known, so port() is meaningful on any constructed object. stop() may run before the destructor,
 * which then only cleans up. HttpClient keeps one TCP connection and one read buffer across
 * requests, and sign_in builds on it to get a bearer token.
 */
#include "harness.hpp"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {

namespace fs = std::filesystem;

// Delegates with an empty data folder and seeding on, so a fresh temporary folder is made and
// removed at the end.
Backend::Backend(const std::string& binary, const std::vector<std::string>& extra)
    : Backend(binary, extra, {}, true) {}

Backend::Backend(const std::string& binary, const std::vector<std::string>& extra,
                 const std::string& data_dir, bool seed) {
  // mkdtemp replaces the six X's in place. A folder passed in leaves own_dir_ false, so the
  // destructor keeps it.
  if (data_dir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "banterly-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    dir_ = tmpl;
  } else {
    dir_ = data_dir;
    own_dir_ = false;
  }
  // Each process its own log, even in a shared data folder.
  std::string log_tmpl = dir_ + "/backend-XXXXXX.log";
  // A suffix length of 4 keeps ".log" intact while the X's are replaced. The descriptor is closed
  // at once because only the unique name is needed, and the child reopens it.
  int log_fd = ::mkstemps(log_tmpl.data(), 4);
  if (log_fd < 0) throw std::runtime_error("cannot make a log file");
  ::close(log_fd);
  const auto log = log_tmpl;
  // Port 0 lets the server pick a free port, which is read back from its log below.
  std::vector<std::string> args = {binary,   "serve", "--host", "127.0.0.1",
                                   "--port", "0",     "--data", dir_};
  if (seed) args.push_back("--seed");
  args.insert(args.end(), extra.begin(), extra.end());
  // The arguments are prepared before fork, so the child only redirects stdout and execs.
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start the backend");
  if (pid_ == 0) {
    // The access log goes to a file: a pipe nobody drains would stall the server.
    if (!std::freopen(log.c_str(), "w", stdout)) ::_exit(127);
    // The pointers refer to the child's copy of args and stay valid until execv replaces the
    // image. _exit skips the parent's atexit handlers and stdio flushing in a child whose exec
    // failed.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("\"listening\"") == std::string::npos) continue;
      auto url = json::parse(line, nullptr, false).value("url", std::string());
      auto colon = url.rfind(':');
      if (colon != std::string::npos) {
        port_ = static_cast<unsigned short>(std::stoi(url.substr(colon + 1)));
        return;
      }
    }
    int status = 0;
    // WNOHANG reaps a child that already exited without blocking. pid_ is cleared because that
    // child is gone.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the backend exited at start; see " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The destructor does not run for a constructor that throws, so the child is killed and reaped
  // here before throwing.
  stop();
  throw std::runtime_error("the backend did not start within 30 s");
}

void Backend::stop() {
  // pid_ is at most 0 when the process never started, was already stopped, or was reaped at start.
  // The blocking waitpid returns only after the server has exited.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

Backend::~Backend() {
  stop();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (own_dir_ && !dir_.empty()) fs::remove_all(dir_, ec);
}

// The process name in /proc stat is in parentheses and may contain spaces or ')', so parsing
// starts after the last ')'. utime and stime are clock ticks and are divided by ticks per second;
// for example 250 + 50 ticks at 100 per second gives 3.0 s. An unreadable file yields 0.
double Backend::cpu_seconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // close + 2 skips the ')' and the space after it, so the first token read is field 3.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Counts CPU time of all threads of this process; for example 1 s and 500000000 ns gives 1.5.
double own_cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The environment variable wins. Otherwise /proc/self/exe resolves to the running executable's
// path, and the backend is looked for in the same folder.
std::string default_backend_binary(const char* argv0) {
  if (const char* env = std::getenv("BANTERLY_BACKEND")) return env;
  auto self = fs::read_symlink("/proc/self/exe");
  (void)argv0;
  return (self.parent_path() / "banterly-backend").string();
}

// Connects in the constructor, so an unreachable server throws here.
HttpClient::HttpClient(unsigned short port) : stream_(ioc_), port_(port) { connect(); }

void HttpClient::connect() {
  // Closing first lets the same stream reconnect after the server ended a keep-alive connection.
  // no_delay sends small requests at once instead of waiting for an ACK.
  stream_.socket().close();
  stream_.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
  stream_.socket().set_option(net::ip::tcp::no_delay(true));
}

bhttp::response<bhttp::string_body> HttpClient::request(bhttp::verb method,
                                                        const std::string& target,
                                                        const std::string& token,
                                                        const std::string& body) {
  // 11 is HTTP/1.1.
  bhttp::request<bhttp::string_body> req{method, target, 11};
  req.set(bhttp::field::host, "127.0.0.1");
  req.set("apikey", kKey);
  if (!token.empty()) req.set(bhttp::field::authorization, "Bearer " + token);
  // A POST always gets a JSON content type, even with an empty body. prepare_payload then sets
  // Content-Length.
  if (!body.empty() || method == bhttp::verb::post) {
    req.set(bhttp::field::content_type, "application/json");
    req.body() = body;
  }
  req.keep_alive(true);
  req.prepare_payload();
  // At most two attempts. A first failure, such as a keep-alive connection the server closed,
  // clears partial data from the buffer, reconnects and resends; a second failure throws. When a
  // reply says it will close, the connection is replaced right away so the next request starts
  // fresh.
  for (int attempt = 0;; ++attempt) {
    beast::error_code ec;
    bhttp::write(stream_, req, ec);
    bhttp::response<bhttp::string_body> res;
    if (!ec) bhttp::read(stream_, buffer_, res, ec);
    if (!ec) {
      if (!res.keep_alive()) connect();
      return res;
    }
    if (attempt > 0) throw std::runtime_error("request failed: " + ec.message());
    buffer_.clear();
    connect();
  }
}

// Uses a connection of its own with the password grant. Parsing without exceptions makes a
// non-JSON body fail contains(), so the error carries the raw body.
std::string sign_in(unsigned short port, const std::string& email) {
  HttpClient client(port);
  auto res = client.request(bhttp::verb::post, "/auth/v1/token?grant_type=password", "",
                            json{{"email", email}, {"password", kPassword}}.dump());
  auto body = json::parse(res.body(), nullptr, false);
  if (res.result() != bhttp::status::ok || !body.contains("access_token")) {
    throw std::runtime_error("sign-in of " + email + " failed: " + res.body());
  }
  return body["access_token"].get<std::string>();
}

// Opens the data folder's database read-only and returns the first column of the first row. It
// returns -1 when the SQL fails to prepare or yields no row. The handle is closed even when the
// open fails.
std::int64_t count_rows(const std::string& data_dir, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((data_dir + "/banterly.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open the benchmark's database");
  }
  sqlite3_stmt* stmt = nullptr;
  std::int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    n = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

// Scans argv in pairs, and the first match wins; for example "--seconds 10" gives 10. A flag in
// last place has no value and is ignored. std::stol throws on a non-numeric value.
long option(int argc, char** argv, const std::string& name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == "--" + name) return std::stol(argv[i + 1]);
  }
  return fallback;
}

std::string text_option(int argc, char** argv, const std::string& name,
                        const std::string& fallback) {
  // Same scan as option, returning the text as it stands.
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == "--" + name) return argv[i + 1];
  }
  return fallback;
}

}  // namespace bench
