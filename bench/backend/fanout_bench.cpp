// Send-to-listener latency: one sender posts messages to #general at a steady rate while 1, 20,
// 100 and 1,000 realtime listeners are connected, each joined as the app joins (its user topic,
// the space topic and the channel topic, private, over protocol 2.0.0). The latency of one
// delivery runs from just before the send request to the listener reading the broadcast. Every
// listener must get every message exactly once; the stored count must equal the sends.
//
//   build/bin/bench-backend-fanout [--listeners 1,20,100,1000] [--messages 200] [--rate 20]
//                                  [--backend PATH] [--threads N]

#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "harness.hpp"

using namespace bench;
namespace websocket = beast::websocket;

namespace {

// What all listeners of one round share (touched only from the listeners' thread, except
// `sent_at`, which is written before the sender's request and read after the delivery).
struct Round {
  // Indexed by message number: the time just before each send request, which listeners subtract to
  // get latency.
  std::vector<Clock::time_point> sent_at;
  // Atomic because the sender thread sets a flag after writing sent_at, and the io thread reads
  // the flag before trusting that time.
  std::vector<std::atomic<bool>> sent_flags;
  std::vector<std::int64_t> latencies_us;
  // Totals over all listeners. Strays are message broadcasts that lack this round's tag or carry
  // an unsent number.
  std::int64_t deliveries = 0, duplicates = 0, strays = 0;
  // A listener counts as joined once all three of its joins are accepted. Refused counts failed
  // connections and rejected joins alike.
  int joined = 0, refused = 0;
  std::string run_tag;
  explicit Round(std::size_t messages) : sent_at(messages), sent_flags(messages) {}
};

// Each asynchronous handler holds a shared_ptr to its Listener, keeping it alive while its
// connect, write or read is pending.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(net::io_context& ioc, Round& round, unsigned short port, std::string user_id,
           std::string token, std::size_t messages)
      : ws_(ioc),
        round_(round),
        port_(port),
        user_(std::move(user_id)),
        token_(std::move(token)),
        seen_(messages, false) {}

  void start() {
    beast::get_lowest_layer(ws_).async_connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port_),
        [self = shared_from_this()](beast::error_code ec) {
          if (ec) return self->fail();
          // Nagle's delay is turned off so small frames are not held back and added to the
          // measured latency.
          beast::get_lowest_layer(self->ws_).socket().set_option(net::ip::tcp::no_delay(true));
          self->ws_.async_handshake(
              "127.0.0.1", std::string("/realtime/v1/websocket?apikey=") + kKey + "&vsn=2.0.0",
              [self](beast::error_code ec) {
                if (ec) return self->fail();
                self->join();
              });
        });
  }

  void close() {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  // Counting failures lets the join wait in main stop early instead of running to its deadline.
  void fail() { ++round_.refused; }

  void join() {
    // Joins private topics with no broadcast acknowledgement, no echo of the user's own sends and
    // no presence. Refs 1 to 3 serve as both join ref and message ref.
    json config = {{"broadcast", {{"ack", false}, {"self", false}}},
                   {"presence", {{"key", ""}, {"enabled", false}}},
                   {"postgres_changes", json::array()},
                   {"private", true}};
    int ref = 1;
    for (const auto& topic :
         {"user:" + user_, std::string("space:") + kSpace, std::string("channel:") + kGeneral}) {
      auto r = std::to_string(ref++);
      out_.push_back(json::array({r,
                                  r,
                                  "realtime:" + topic,
                                  "phx_join",
                                  {{"config", config}, {"access_token", token_}}})
                         .dump());
    }
    write_next();
    read();
  }

  void write_next() {
    // Only one write is in flight at a time. The sent frame is removed only after its write
    // completes, and then the next write starts.
    if (writing_ || out_.empty()) return;
    writing_ = true;
    ws_.text(true);
    ws_.async_write(net::buffer(out_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->writing_ = false;
                      if (ec) return;
                      self->out_.erase(self->out_.begin());
                      self->write_next();
                    });
  }

  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      // Any read error ends the loop, which is how close() stops a listener.
      if (ec) return;
      self->on_frame();
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }

  void on_frame() {
    auto data = beast::buffers_to_string(buffer_.data());
    // Text frames are only join replies here; the third ok reply marks this listener joined.
    if (ws_.got_text()) {
      auto v = json::parse(data, nullptr, false);
      if (v.is_array() && v.size() == 5 && v[3] == "phx_reply") {
        bool ok = v[4].value("status", "") == "ok";
        if (!ok) ++round_.refused;
        if (ok && ++joins_ok_ == 3) ++round_.joined;
      }
      return;
    }
    // Binary broadcast: kind, topic length, event length, metadata length, encoding, texts.
    if (data.size() < 5 || data[0] != 4) return;
    auto topic_len = static_cast<unsigned char>(data[1]);
    auto event_len = static_cast<unsigned char>(data[2]);
    auto meta_len = static_cast<unsigned char>(data[3]);
    std::string_view rest(data);
    rest.remove_prefix(5);
    auto event = rest.substr(topic_len, event_len);
    if (event != "message.created") return;
    auto payload = rest.substr(topic_len + event_len + meta_len);
    // The message number follows the run tag in the body. A missing tag, an out-of-range number or
    // one not yet flagged as sent counts as a stray.
    auto at = payload.find(round_.run_tag);
    if (at == std::string_view::npos) return ++round_.strays, void();
    auto n = std::strtoul(payload.data() + at + round_.run_tag.size(), nullptr, 10);
    if (n >= seen_.size() || !round_.sent_flags[n]) return ++round_.strays, void();
    // seen_ belongs to one listener, so a second copy of the same message to that listener is a
    // duplicate.
    if (seen_[n]) return ++round_.duplicates, void();
    seen_[n] = true;
    ++round_.deliveries;
    round_.latencies_us.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - round_.sent_at[n])
            .count());
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  Round& round_;
  unsigned short port_;
  std::string user_, token_;
  std::vector<std::string> out_;
  bool writing_ = false;
  int joins_ok_ = 0;
  std::vector<bool> seen_;
};

struct Row {
  int listeners = 0;
  std::int64_t expected = 0, deliveries = 0, duplicates = 0;
  Percentiles latency;
  double send_seconds = 0;
  std::string check;
};

// std::stoi throws on a non-numeric part; main's catch reports it and exits with 1.
std::vector<int> parse_list(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(std::stoi(part));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const auto counts = parse_list(text_option(argc, argv, "listeners", "1,20,100,1000"));
  const auto messages = static_cast<std::size_t>(option(argc, argv, "messages", 200));
  const auto rate = option(argc, argv, "rate", 20);
  const auto binary = text_option(argc, argv, "backend", default_backend_binary(argv[0]));
  std::vector<std::string> extra;
  // A thread count of 0, the default, passes no thread option to the backend.
  if (auto threads = option(argc, argv, "threads", 0)) {
    extra = {"--threads", std::to_string(threads)};
  }
  std::vector<Row> rows;
  try {
    Backend backend(binary, extra);
    const auto port = backend.port();
    const auto& people = readers_of_general();
    std::vector<std::string> tokens;
    // Each reader of #general signs in once; tokens[0] is also the sender's token.
    for (const auto& p : people) tokens.push_back(sign_in(port, p.email));
    HttpClient sender(port);
    std::int64_t total_sent = 0;

    for (int count : counts) {
      Round round(messages);
      // The tag differs per round, so broadcasts left over from an earlier round are strays here.
      // Every sent clientId matches the fan-% count at the end.
      round.run_tag = "fan-" + std::to_string(count) + "-";
      net::io_context ioc;
      std::vector<std::shared_ptr<Listener>> listeners;
      for (int i = 0; i < count; ++i) {
        // Listeners cycle through the readers, so with more listeners than people several share a
        // user and token.
        auto k = static_cast<std::size_t>(i) % people.size();
        listeners.push_back(
            std::make_shared<Listener>(ioc, round, port, people[k].id, tokens[k], messages));
        listeners.back()->start();
      }
      // Keeps run() from returning while no handler is pending, for example between sends.
      auto guard = net::make_work_guard(ioc);
      std::thread io([&] { ioc.run(); });
      // Wait for every listener to have joined its three topics.
      auto deadline = Clock::now() + std::chrono::seconds(120);
      // The Round counters are touched only on the io thread, so they are read by posting there
      // and waiting on a promise.
      auto joined = [&] {
        std::promise<int> p;
        net::post(ioc, [&] { p.set_value(round.joined + round.refused); });
        return p.get_future().get();
      };
      // Waits up to 120 s. Sending starts even if some listeners never joined, and the check
      // column then shows it.
      while (joined() < count && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // One send every 1,000,000 / rate microseconds: at 20 per second that is 50 ms, so message n
      // is due at start + n × 50 ms. sleep_until keeps slow requests from pushing the schedule
      // back.
      const auto period = std::chrono::microseconds(1'000'000 / rate);
      const auto start = Clock::now();
      for (std::size_t n = 0; n < messages; ++n) {
        std::this_thread::sleep_until(start + period * static_cast<long>(n));
        auto id = round.run_tag + std::to_string(n);
        // Written before the flag and before the request, so a delivery is never matched against a
        // time not yet set.
        round.sent_at[n] = Clock::now();
        round.sent_flags[n] = true;
        auto res = sender.request(
            bhttp::verb::post, std::string("/functions/v1/chat/channels/") + kGeneral + "/messages",
            tokens[0], json{{"body", "Fan-out " + id + " "}, {"clientId", id}}.dump());
        // Only sends answered 200 count toward the stored comparison.
        if (res.result() == bhttp::status::ok) ++total_sent;
      }
      const double send_seconds = std::chrono::duration<double>(Clock::now() - start).count();
      // Let the last deliveries arrive (up to 30 s).
      Row row;
      row.listeners = count;
      row.send_seconds = send_seconds;
      // Every listener should get every message: 200 messages and 1,000 listeners expect 200,000
      // deliveries.
      row.expected = static_cast<std::int64_t>(messages) * count;
      auto until = Clock::now() + std::chrono::seconds(30);
      while (Clock::now() < until) {
        std::promise<std::int64_t> p;
        net::post(ioc, [&] { p.set_value(round.deliveries); });
        if (p.get_future().get() >= row.expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      std::promise<void> stopped;
      // Closing the sockets and copying results happen on the io thread. Only then is the guard
      // dropped and the thread stopped and joined.
      net::post(ioc, [&] {
        for (auto& l : listeners) l->close();
        row.deliveries = round.deliveries;
        row.duplicates = round.duplicates;
        row.latency = percentiles(round.latencies_us);
        stopped.set_value();
      });
      stopped.get_future().get();
      guard.reset();
      ioc.stop();
      io.join();
      row.check = round.joined == count && row.deliveries == row.expected && row.duplicates == 0
                      ? "all delivered once"
                      : "joined " + std::to_string(round.joined) + "/" + std::to_string(count) +
                            ", missing " + std::to_string(row.expected - row.deliveries) +
                            ", doubled " + std::to_string(row.duplicates);
      rows.push_back(row);
    }
    backend.stop();
    // Counted from the data directory after the backend has stopped, matching every round's
    // clientId prefix.
    auto stored =
        count_rows(backend.data_dir(), "SELECT count(*) FROM message WHERE client_id LIKE 'fan-%'");
    std::printf("%-9s %9s %8s %8s %8s %8s %8s  %s\n", "listeners", "deliveries", "p50 ms", "p95 ms",
                "p99 ms", "max ms", "send s", "check");
    for (const auto& r : rows) {
      std::printf("%-9d %10lld %8.2f %8.2f %8.2f %8.1f %8.1f  %s\n", r.listeners,
                  static_cast<long long>(r.deliveries), r.latency.p50, r.latency.p95, r.latency.p99,
                  r.latency.max, r.send_seconds, r.check.c_str());
    }
    std::printf("stored %lld of %lld acknowledged sends%s\n", static_cast<long long>(stored),
                static_cast<long long>(total_sent), stored == total_sent ? "" : "  MISMATCH");
  } catch (const std::exception& e) {
    std::cerr << "bench-backend-fanout: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
