// Several backend processes on one database. For SQLite (one process, the default store) and
// for PostgreSQL with one and with two processes, in one run:
//  - sends/s: `--clients` keep-alive clients post to #general for `--seconds`, spread over the
//    processes;
//  - delivery: `--listeners` realtime listeners, spread over the processes and joined as the app
//    joins, hear `--messages` messages that one sender posts at `--rate` per second, each through
//    the next process (with two, half the deliveries cross from one process to the other). The
//    latency runs from just before the send request to the listener reading the broadcast;
//    "cross" counts only the deliveries that went from one process to another.
// Afterwards every acknowledged send must be stored once and every message heard once by every
// listener.
//
//   scripts/with-postgres build/bin/bench-backend-processes [--seconds 5] [--clients 8]
//       [--listeners 20] [--messages 200] [--rate 20] [--postgres URL] [--backend PATH]
//
// The PostgreSQL server is `--postgres`, else $BANTERLY_TEST_POSTGRES (what scripts/with-postgres
// provides); each setup gets a database of its own, dropped at the end.

#include <libpq-fe.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "harness.hpp"

using namespace bench;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;

namespace {

// The POST target for messages in #general, built once.
const std::string kSendTarget =
    std::string("/functions/v1/chat/channels/") + kGeneral + "/messages";

// ---- PostgreSQL: a database per setup ---------------------------------------------------------

std::string with_database(const std::string& url, const std::string& name) {
  auto authority = url.find("://");
  auto slash = url.find('/', authority == std::string::npos ? 0 : authority + 3);
  if (slash == std::string::npos) return url + "/" + name;
  auto end = url.find('?', slash);
  return url.substr(0, slash + 1) + name + (end == std::string::npos ? "" : url.substr(end));
}

// Opens one connection per call, and the deleters close it on every return or throw. A one-row
// result yields its first value as an integer; commands such as CREATE DATABASE yield 0.
std::int64_t postgres_query(const std::string& url, const std::string& sql) {
  std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(url.c_str()), &PQfinish);
  if (PQstatus(c.get()) != CONNECTION_OK) {
    throw std::runtime_error(std::string("cannot reach PostgreSQL: ") + PQerrorMessage(c.get()));
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql.c_str()), &PQclear);
  auto status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(c.get()));
  }
  return status == PGRES_TUPLES_OK && PQntuples(r.get()) == 1
             ? std::stoll(PQgetvalue(r.get(), 0, 0))
             : 0;
}

// ---- realtime listeners (one thread each) -----------------------------------------------------

struct Deliveries {
  // Shared by the main thread and every listener thread; all fields are read and written under
  // this mutex. The vectors are indexed by message number n.
  std::mutex mutex;
  // When the main thread began sending message n.
  std::vector<Clock::time_point> sent_at;
  // Set just before message n is sent; listeners ignore numbers that are not yet set.
  std::vector<bool> sent;
  std::vector<std::int64_t> latencies_us;
  /// Deliveries of messages sent through another process than the listener's.
  std::vector<std::int64_t> crossed_us;
  // Message n goes through process n % processes.
  std::size_t processes = 1;
  std::int64_t delivered = 0, duplicates = 0;
  int joined = 0, failed = 0;
  // Prefix of fan-out client ids and bodies; listeners find it in a payload and read the number
  // after it.
  std::string tag;
};

// One realtime connection on a thread of its own, started by the constructor and joined by the
// destructor. seen_ marks which message numbers this listener has already heard.
class Listener {
 public:
  Listener(Deliveries& d, std::size_t process, unsigned short port, std::string user,
           std::string token, std::size_t messages)
      : d_(d), process_(process), seen_(messages, false) {
    // The thread starts in the constructor body, after every member it uses through this has been
    // constructed.
    thread_ = std::thread([this, port, user = std::move(user), token = std::move(token)] {
      try {
        run(port, user, token);
      } catch (const std::exception&) {
        // Once stopping, the forced socket shutdown makes the read throw, so only errors before
        // that count as failures.
        if (!stopping_) {
          std::lock_guard lock(d_.mutex);
          ++d_.failed;
        }
      }
    });
  }
  // Shutting down the socket makes the thread's blocking read fail; without it, join would wait
  // forever. stopping_ is set first so that error is not counted.
  ~Listener() {
    stopping_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  void run(unsigned short port, const std::string& user, const std::string& token) {
    net::io_context ioc;
    websocket::stream<net::ip::tcp::socket> ws(ioc);
    ws.next_layer().connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    ws.next_layer().set_option(net::ip::tcp::no_delay(true));
    // The descriptor is published for the destructor. If the destructor checked fd_ before this
    // point, stopping_ is already true here and the thread returns instead of blocking.
    fd_ = ws.next_layer().native_handle();
    if (stopping_) return;
    ws.handshake("127.0.0.1", std::string("/realtime/v1/websocket?apikey=") + kKey + "&vsn=2.0.0");
    // Joins three topics, each with an array frame of join ref, ref, topic, event and payload,
    // using refs 1 to 3.
    int ref = 1;
    for (const auto& topic :
         {"user:" + user, std::string("space:") + kSpace, std::string("channel:") + kGeneral}) {
      auto r = std::to_string(ref++);
      ws.text(true);
      ws.write(net::buffer(json::array({r,
                                        r,
                                        "realtime:" + topic,
                                        "phx_join",
                                        {{"config", {{"private", true}}}, {"access_token", token}}})
                               .dump()));
    }
    // The listener counts as joined at its third "ok" reply.
    int joins = 0;
    beast::flat_buffer buffer;
    for (;;) {
      ws.read(buffer);
      auto data = beast::buffers_to_string(buffer.data());
      // Empties the buffer so each read starts clean.
      buffer.consume(buffer.size());
      if (ws.got_text()) {
        auto v = json::parse(data, nullptr, false);
        if (v.is_array() && v.size() == 5 && v[3] == "phx_reply" &&
            v[4].value("status", "") == "ok" && ++joins == 3) {
          std::lock_guard lock(d_.mutex);
          ++d_.joined;
        }
        continue;
      }
      // Binary broadcast: kind, topic length, event length, metadata length, encoding, texts.
      if (data.size() < 5 || data[0] != 4) continue;
      // After the 5-byte header come the topic, event, metadata and payload in that order. For
      // example, with lengths 21, 15 and 0, the event text starts at offset 26 and the payload at
      // 41.
      auto topic_len = static_cast<unsigned char>(data[1]);
      auto event_len = static_cast<unsigned char>(data[2]);
      auto meta_len = static_cast<unsigned char>(data[3]);
      std::string_view rest(data);
      rest.remove_prefix(5);
      if (rest.substr(topic_len, event_len) != "message.created") continue;
      auto payload = rest.substr(topic_len + event_len + meta_len);
      // The time is taken before locking so waiting for the mutex is not counted as latency.
      const auto now = Clock::now();
      std::lock_guard lock(d_.mutex);
      auto at = payload.find(d_.tag);
      if (at == std::string_view::npos) continue;
      // Reads the digits after the tag; for example "Fan-out fan-17 " gives 17.
      auto n = std::strtoul(payload.data() + at + d_.tag.size(), nullptr, 10);
      // Drops numbers out of range or not yet marked sent.
      if (n >= seen_.size() || !d_.sent[n]) continue;
      if (seen_[n]) {
        ++d_.duplicates;
        continue;
      }
      seen_[n] = true;
      ++d_.delivered;
      const auto us =
          std::chrono::duration_cast<std::chrono::microseconds>(now - d_.sent_at[n]).count();
      d_.latencies_us.push_back(us);
      // A delivery crosses when the sending process differs from the listener's; with one process
      // none do.
      if (n % d_.processes != process_) d_.crossed_us.push_back(us);
    }
  }

  Deliveries& d_;
  std::size_t process_;
  std::vector<bool> seen_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> fd_{-1};
  std::thread thread_;
};

// ---- one setup ----------------------------------------------------------------------------------

struct Setup {
  std::string store;
  int processes;
};

// One line of the results table.
struct Row {
  Setup setup;
  double sends_per_s = 0;
  Percentiles send, delivery, crossed;
  std::int64_t errors = 0;
  // Either the success summary or "WRONG:" followed by each problem found.
  std::string check;
};

struct Settings {
  std::string binary, postgres;
  double seconds;
  int clients, listeners;
  std::size_t messages;
  long rate;
};

// All processes of a setup share one temporary folder. For PostgreSQL a new database named from
// the process id and setup index keeps runs and setups apart. The steps are: start the backends,
// sign in, measure sends, measure delivery, stop the processes, count stored rows, check, then
// clean up.
Row run_setup(const Setup& setup, const Settings& s, int index) {
  Row row;
  row.setup = setup;
  std::string tmpl = (fs::temp_directory_path() / "banterly-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  const std::string dir = tmpl;
  std::string url;
  std::vector<std::string> extra;
  const bool postgres = setup.store == "postgresql";
  const auto name = "banterly_bench_" + std::to_string(::getpid()) + "_" + std::to_string(index);
  if (postgres) {
    // CREATE DATABASE runs against the server URL; the backends then get a URL naming the new
    // database.
    postgres_query(s.postgres, "CREATE DATABASE " + name);
    url = with_database(s.postgres, name);
    extra = {"--database", url};
  }
  std::int64_t acked = 0, stored = 0;
  {
    // This scope destroys listeners, clients and backends before the folder is removed and the
    // database dropped.
    std::vector<std::unique_ptr<Backend>> backends;
    // The first seeds; the others join the seeded database.
    for (int p = 0; p < setup.processes; ++p) {
      // Only the first process seeds. Each constructor waits for its process to listen before the
      // next one starts.
      backends.push_back(std::make_unique<Backend>(s.binary, extra, dir, p == 0));
    }
    // Round robin; with 2 backends, index 3 goes to backend 1.
    auto port = [&](std::size_t i) { return backends[i % backends.size()]->port(); };
    const auto& people = readers_of_general();
    std::vector<std::string> tokens;
    // Tokens issued by process 0 are used against every process.
    for (const auto& p : people) tokens.push_back(sign_in(port(0), p.email));

    // Sends per second.
    std::vector<std::vector<std::int64_t>> samples(static_cast<std::size_t>(s.clients));
    // Counters per thread avoid sharing and are summed after the join.
    std::vector<std::int64_t> ok(samples.size()), errors(samples.size());
    std::atomic<bool> go{false}, done{false};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < samples.size(); ++t) {
      // Each thread connects before go is set, so connection setup falls outside the measured
      // window.
      threads.emplace_back([&, t] {
        HttpClient client(port(t));
        while (!go) std::this_thread::yield();
        for (std::int64_t n = 0; !done; ++n) {
          // Ids are unique across threads and match the 'bench-%' count afterwards.
          auto id = "bench-" + std::to_string(t) + "-" + std::to_string(n);
          auto start = Clock::now();
          bool good = false;
          try {
            auto res = client.request(bhttp::verb::post, kSendTarget, tokens[t % tokens.size()],
                                      json{{"body", "Benchmark " + id}, {"clientId", id}}.dump());
            good = res.result() == bhttp::status::ok;
          } catch (const std::exception&) {
          }
          // Failed requests are timed too.
          samples[t].push_back(
              std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
          (good ? ok[t] : errors[t])++;
        }
      });
    }
    auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(s.seconds));
    done = true;
    for (auto& th : threads) th.join();
    // Measured after the join, so requests still in flight at done count in the time.
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<std::int64_t> all;
    for (std::size_t t = 0; t < samples.size(); ++t) {
      acked += ok[t];
      row.errors += errors[t];
      all.insert(all.end(), samples[t].begin(), samples[t].end());
    }
    // For example, 4000 acknowledged sends over 5.02 s gives about 797 per second.
    row.sends_per_s = static_cast<double>(acked) / took;
    row.send = percentiles(std::move(all));

    // Delivery.
    Deliveries d;
    d.tag = "fan-";
    d.sent_at.resize(s.messages);
    d.sent.resize(s.messages, false);
    d.processes = backends.size();
    std::vector<std::unique_ptr<Listener>> listeners;
    // Listener i uses person i % 6 and process i % processes; 20 listeners on 2 processes puts 10
    // on each.
    for (int i = 0; i < s.listeners; ++i) {
      auto k = static_cast<std::size_t>(i) % people.size();
      const auto process = static_cast<std::size_t>(i) % backends.size();
      listeners.push_back(std::make_unique<Listener>(d, process, port(process), people[k].id,
                                                     tokens[k], s.messages));
    }
    auto deadline = Clock::now() + std::chrono::seconds(60);
    auto count = [&](auto field) {
      std::lock_guard lock(d.mutex);
      return field();
    };
    // Waits until every listener has joined or failed, at most 60 s, so no message is sent before
    // its subscriptions exist.
    while (count([&] { return d.joined + d.failed; }) < s.listeners && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One connection per process; message n goes through sender n % processes, which matches the
    // listeners' crossing test.
    std::vector<std::unique_ptr<HttpClient>> senders;
    for (std::size_t p = 0; p < backends.size(); ++p) {
      senders.push_back(std::make_unique<HttpClient>(port(p)));
    }
    // A rate of 20 gives 50000 µs. Sleeping until begin + n periods keeps one slow request from
    // shifting later sends.
    const auto period = std::chrono::microseconds(1'000'000 / s.rate);
    const auto begin = Clock::now();
    std::int64_t fan_acked = 0;
    for (std::size_t n = 0; n < s.messages; ++n) {
      std::this_thread::sleep_until(begin + period * static_cast<long>(n));
      auto id = d.tag + std::to_string(n);
      {
        std::lock_guard lock(d.mutex);
        // Set before the request, so a broadcast that arrives before the HTTP reply still matches.
        d.sent_at[n] = Clock::now();
        d.sent[n] = true;
      }
      auto res = senders[n % senders.size()]->request(
          bhttp::verb::post, kSendTarget, tokens[0],
          json{{"body", "Fan-out " + id + " "}, {"clientId", id}}.dump());
      if (res.result() == bhttp::status::ok) ++fan_acked;
    }
    // For example, 200 messages × 20 listeners = 4000 deliveries, waited for for at most 30 s.
    const auto expected = static_cast<std::int64_t>(s.messages) * s.listeners;
    auto until = Clock::now() + std::chrono::seconds(30);
    while (count([&] { return d.delivered; }) < expected && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Listeners are joined first, then the senders closed, then the processes stopped, so the row
    // counts see the final state.
    listeners.clear();
    senders.clear();
    for (auto& b : backends) b->stop();
    // acked now covers both phases, matching the two prefixes counted below.
    acked += fan_acked;
    if (postgres) {
      stored = postgres_query(url,
                              "SELECT count(*) FROM message WHERE client_id LIKE 'bench-%' "
                              "OR client_id LIKE 'fan-%'");
    } else {
      // Read from the shared folder after every process stopped.
      stored = count_rows(dir,
                          "SELECT count(*) FROM message WHERE client_id LIKE 'bench-%' OR "
                          "client_id LIKE 'fan-%'");
    }
    row.delivery = percentiles(d.latencies_us);
    row.crossed = percentiles(d.crossed_us);
    std::string problems;
    // Each check that does not hold adds one clause to the result text.
    if (d.joined != s.listeners) {
      problems += " joined " + std::to_string(d.joined) + "/" + std::to_string(s.listeners) + ";";
    }
    if (d.delivered != expected) {
      problems += " missing " + std::to_string(expected - d.delivered) + " deliveries;";
    }
    if (d.duplicates != 0) problems += " doubled " + std::to_string(d.duplicates) + ";";
    if (stored != acked) {
      problems += " stored " + std::to_string(stored) + " of " + std::to_string(acked) + " acked;";
    }
    row.check = problems.empty() ? "stored == acked (" + std::to_string(acked) + "), all heard once"
                                 : "WRONG:" + problems;
  }
  std::error_code ec;
  // DROP DATABASE connects through the server URL, not to the database being dropped.
  fs::remove_all(dir, ec);
  if (postgres) postgres_query(s.postgres, "DROP DATABASE IF EXISTS " + name);
  return row;
}

}  // namespace

// Reads settings with defaults and exits with 2 when no PostgreSQL server is given. It runs
// SQLite, PostgreSQL with one process and PostgreSQL with two, in that order. Any exception exits
// with 1 before the table is printed.
int main(int argc, char** argv) {
  Settings s;
  s.binary = text_option(argc, argv, "backend", default_backend_binary(argv[0]));
  const char* env = std::getenv("BANTERLY_TEST_POSTGRES");
  s.postgres = text_option(argc, argv, "postgres", env ? env : "");
  // Parsed as an integer, so fractional seconds are not accepted.
  s.seconds = static_cast<double>(option(argc, argv, "seconds", 5));
  s.clients = static_cast<int>(option(argc, argv, "clients", 8));
  s.listeners = static_cast<int>(option(argc, argv, "listeners", 20));
  s.messages = static_cast<std::size_t>(option(argc, argv, "messages", 200));
  s.rate = option(argc, argv, "rate", 20);
  if (s.postgres.empty()) {
    std::cerr << "bench-backend-processes: no PostgreSQL server: run it under "
                 "scripts/with-postgres or pass --postgres URL\n";
    return 2;
  }
  std::vector<Row> rows;
  try {
    int index = 0;
    for (const Setup& setup :
         {Setup{"sqlite", 1}, Setup{"postgresql", 1}, Setup{"postgresql", 2}}) {
      rows.push_back(run_setup(setup, s, index++));
    }
  } catch (const std::exception& e) {
    std::cerr << "bench-backend-processes: " << e.what() << '\n';
    return 1;
  }
  std::printf("%-10s %5s %8s %9s %9s %9s %9s %9s %9s %6s  %s\n", "store", "procs", "sends/s",
              "send p50", "send p99", "heard p50", "heard p99", "cross p50", "cross p99", "errors",
              "check");
  for (const auto& r : rows) {
    // Single-process rows show "-" right-aligned in the 9-wide cross columns, since no delivery
    // can cross there.
    auto crossed = [&](double v) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%9.2f", v);
      return r.setup.processes > 1 ? std::string(buf) : std::string(9 - 1, ' ') + "-";
    };
    std::printf("%-10s %5d %8.0f %9.2f %9.2f %9.2f %9.2f %s %s %6lld  %s\n", r.setup.store.c_str(),
                r.setup.processes, r.sends_per_s, r.send.p50, r.send.p99, r.delivery.p50,
                r.delivery.p99, crossed(r.crossed.p50).c_str(), crossed(r.crossed.p99).c_str(),
                static_cast<long long>(r.errors), r.check.c_str());
  }
  std::printf(
      "(latencies in ms; cross: deliveries of messages sent through another process than "
      "the listener's)\n");
  return 0;
}
