// Sends/s through the chat service's send call and `message` page reads/s (the timeline's read),
// with 1, 8 and 32 concurrent keep-alive HTTP clients against a fresh seeded backend. Afterwards
// the backend is stopped and the stored messages are counted: every acknowledged send must be
// stored exactly once, and every page read must answer a well-formed JSON array of 50 objects
// (checked by a recogniser that builds no values, so the check costs little of the cores the
// backend needs).
//
//   build/bin/bench-backend-throughput [--seconds 5] [--backend PATH] [--threads N]
//                                      [--clients 1,8,32] [--what send,read] [--sending N]
//
// `--sending N`: during the read runs one more client sends N messages a second to #general, and
// every read must hold the newest message acknowledged before it began (kept pages must never
// be served once a send has committed); "STALE" in the check column counts those that did not.
//
// The cpu columns are the CPU time per answered request of the backend and of this load
// generator (both on the same cores): robust against other load on the machine, and together
// they say how many requests per second the cores could answer at best.

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "harness.hpp"
#include "json_shape.hpp"

using namespace bench;

namespace {

struct Phase {
  std::string what;
  int clients = 0;
  std::int64_t ok = 0, errors = 0;
  double seconds = 0;
  Percentiles latency;
  std::string check;
  std::int64_t stale = 0;  ///< reads without the newest message acknowledged before them
  double backend_cpu = 0, client_cpu = 0;  ///< seconds used during the phase
};

std::vector<int> parse_list(const std::string& text) {
  std::vector<int> out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto comma = text.find(',', at);
    out.push_back(std::stoi(text.substr(at, comma - at)));
    at = comma == std::string::npos ? text.size() : comma + 1;
  }
  return out;
}

const std::string kReadTarget =
    std::string(
        "/rest/v1/message?select=id,channel_id,user_id,body,emphasis,parent_id,"
        "reply_count,last_reply_at,recent_reply_user_ids,created_at,edited_at,"
        "deleted_at,client_id,message_reaction(emoji,user_id),message_attachment(id,"
        "message_id,channel_id,filename,content_type,size,width,height,"
        "thumbnail_content_type,thumbnail_size,created_at)&channel_id=eq.") +
    kGeneral + "&parent_id=is.null&order=created_at.desc,id.desc&limit=50";

// Runs `clients` threads for `seconds`, each calling `one(client, thread, n)` in a loop; one
// returns whether the answer was the expected one.
template <class F>
Phase run_phase(const std::string& what, int clients, double seconds, const Backend& backend,
                F one) {
  const auto port = backend.port();
  std::vector<std::vector<std::int64_t>> samples(clients);
  std::vector<std::int64_t> ok(clients), errors(clients);
  std::atomic<bool> go{false};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      HttpClient client(port);
      while (!go) std::this_thread::yield();
      for (std::int64_t n = 0; !done; ++n) {
        auto start = Clock::now();
        bool good = false;
        try {
          good = one(client, t, n);
        } catch (const std::exception&) {
        }
        auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        samples[t].push_back(us);
        (good ? ok[t] : errors[t])++;
      }
    });
  }
  auto start = Clock::now();
  const double backend_cpu = backend.cpu_seconds(), client_cpu = own_cpu_seconds();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  done = true;
  for (auto& th : threads) th.join();
  Phase p;
  p.backend_cpu = backend.cpu_seconds() - backend_cpu;
  p.client_cpu = own_cpu_seconds() - client_cpu;
  p.what = what;
  p.clients = clients;
  p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<std::int64_t> all;
  for (int t = 0; t < clients; ++t) {
    p.ok += ok[t];
    p.errors += errors[t];
    all.insert(all.end(), samples[t].begin(), samples[t].end());
  }
  p.latency = percentiles(std::move(all));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = static_cast<double>(option(argc, argv, "seconds", 5));
  const auto binary = text_option(argc, argv, "backend", default_backend_binary(argv[0]));
  std::vector<std::string> extra;
  if (auto threads = option(argc, argv, "threads", 0)) {
    extra = {"--threads", std::to_string(threads)};
  }
  const auto client_counts = parse_list(text_option(argc, argv, "clients", "1,8,32"));
  const auto what = text_option(argc, argv, "what", "send,read");
  const long sending = option(argc, argv, "sending", 0);
  std::vector<Phase> phases;
  std::string live_line;
  try {
    Backend backend(binary, extra);
    const auto port = backend.port();
    std::vector<std::string> tokens;
    for (const auto& p : readers_of_general()) tokens.push_back(sign_in(port, p.email));
    const std::string send_target =
        std::string("/functions/v1/chat/channels/") + kGeneral + "/messages";

    for (int clients : client_counts) {
      if (what.find("send") == std::string::npos) break;
      auto tag = "bench-" + std::to_string(clients) + "-";
      phases.push_back(
          run_phase("send", clients, seconds, backend, [&](HttpClient& c, int t, std::int64_t n) {
            auto id = tag + std::to_string(t) + "-" + std::to_string(n);
            auto res =
                c.request(bhttp::verb::post, send_target, tokens[t % tokens.size()],
                          json{{"body", "Benchmark message " + id}, {"clientId", id}}.dump());
            return res.result() == bhttp::status::ok && res.body().find(id) != std::string::npos;
          }));
    }
    // The newest message the sender had acknowledged, by its clientId (empty: none yet).
    std::mutex acked_mutex;
    std::string last_acked;
    std::int64_t live_acked = 0;
    std::atomic<bool> sender_done{false};
    std::thread sender;
    if (sending > 0 && what.find("read") != std::string::npos) {
      sender = std::thread([&] {
        HttpClient c(port);
        const auto interval = std::chrono::duration<double>(1.0 / static_cast<double>(sending));
        auto next = Clock::now();
        for (std::int64_t n = 0; !sender_done; ++n) {
          auto id = "bench-live-" + std::to_string(n);
          try {
            auto res = c.request(bhttp::verb::post, send_target, tokens[0],
                                 json{{"body", "Live message " + id}, {"clientId", id}}.dump());
            if (res.result() == bhttp::status::ok && res.body().find(id) != std::string::npos) {
              std::lock_guard lock(acked_mutex);
              last_acked = id;
              ++live_acked;
            }
          } catch (const std::exception&) {
          }
          next += std::chrono::duration_cast<Clock::duration>(interval);
          std::this_thread::sleep_until(next);
        }
      });
    }
    for (int clients : client_counts) {
      if (what.find("read") == std::string::npos) break;
      std::atomic<std::int64_t> stale{0};
      phases.push_back(
          run_phase("read", clients, seconds, backend, [&](HttpClient& c, int t, std::int64_t) {
            std::string expected;
            {
              std::lock_guard lock(acked_mutex);
              expected = last_acked;
            }
            auto res = c.request(bhttp::verb::get, kReadTarget, tokens[t % tokens.size()]);
            bool fresh =
                expected.empty() || res.body().find("\"" + expected + "\"") != std::string::npos;
            if (!fresh) ++stale;
            return res.result() == bhttp::status::ok &&
                   count_object_items(res.body()) == std::size_t{50} && fresh;
          }));
      phases.back().stale = stale;
    }
    sender_done = true;
    if (sender.joinable()) sender.join();
    backend.stop();
    for (auto& p : phases) {
      if (p.what != "send") {
        p.check = p.errors == 0 ? "50 rows each" : "WRONG ANSWERS";
        if (p.stale) p.check += ", STALE " + std::to_string(p.stale);
        if (sending > 0) p.check += " (with sends)";
        continue;
      }
      auto stored = count_rows(backend.data_dir(),
                               "SELECT count(*) FROM message WHERE client_id LIKE 'bench-" +
                                   std::to_string(p.clients) + "-%'");
      p.check = stored == p.ok ? "stored == acked (" + std::to_string(stored) + ")"
                               : "MISMATCH: stored " + std::to_string(stored) + ", acked " +
                                     std::to_string(p.ok);
    }
    if (sending > 0 && what.find("read") != std::string::npos) {
      auto stored = count_rows(backend.data_dir(),
                               "SELECT count(*) FROM message WHERE client_id LIKE "
                               "'bench-live-%'");
      live_line = "sends during the reads: " + std::to_string(live_acked) + " acknowledged, " +
                  std::to_string(stored) + " stored\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "bench-backend-throughput: " << e.what() << '\n';
    return 1;
  }
  std::printf("%-5s %7s %9s %9s %8s %8s %8s %8s %6s %10s %11s  %s\n", "what", "clients", "requests",
              "per s", "p50 ms", "p95 ms", "p99 ms", "max ms", "errors", "cpu us/req",
              "load us/req", "check");
  for (const auto& p : phases) {
    const double answered = static_cast<double>(std::max<std::int64_t>(p.ok + p.errors, 1));
    std::printf("%-5s %7d %9lld %9.0f %8.2f %8.2f %8.2f %8.1f %6lld %10.0f %11.0f  %s\n",
                p.what.c_str(), p.clients, static_cast<long long>(p.ok),
                static_cast<double>(p.ok) / p.seconds, p.latency.p50, p.latency.p95, p.latency.p99,
                p.latency.max, static_cast<long long>(p.errors), p.backend_cpu * 1e6 / answered,
                p.client_cpu * 1e6 / answered, p.check.c_str());
  }
  std::fputs(live_line.c_str(), stdout);
  return 0;
}
