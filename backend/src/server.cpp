/*
 * Starts the backend in one of two ways: seeding demo data and exiting, or serving HTTP until
 * SIGINT or SIGTERM. Both ways first create the data folder and then load or create the signing
 * secret inside it. Both then build a Backend, whose file store and token service take that
 * secret. Serving wires SharedState to a worker pool, an optional PostgreSQL relay, and the auth,
 * REST, file, realtime and chat routes, then runs the io_context on up to four threads. Shutdown
 * stops the listener and sessions, waits for connections to drain, then joins the threads and
 * stops background work in a fixed order.
 */
#include "backend/server.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <thread>

#include "backend/auth/auth_service.hpp"
#include "backend/auth/stored_attempt_buckets.hpp"
#include "backend/db/sql_store.hpp"
#include "backend/listener.hpp"
#include "backend/realtime/postgres_relay.hpp"
#include "backend/rest/rest_service.hpp"
#include "backend/seed/seed.hpp"
#include "backend/storage/file_store.hpp"
#include "backend/util/crypto.hpp"
#include "backend/util/json.hpp"
#include "backend/util/time.hpp"
#include "chat/messages/message_routes.hpp"
#include "chat/service/chat_routes.hpp"

namespace banterly {

namespace net = boost::asio;
using hearthkit::Error;

namespace {

// The line is built first and written with a single stream insertion, then flushed so it appears
// at once.
void log_line(const nlohmann::json& line) { std::cout << (line.dump() + '\n') << std::flush; }

// Demo accounts are for trying the app out, so their shared password is shown to whoever seeds.
nlohmann::json seeded_line(const Config& config) {
  // The array holds the email of each demo user that seed::demo_users returns, and it stays empty
  // if there are none.
  nlohmann::json accounts = nlohmann::json::array();
  for (const auto& u : seed::demo_users()) accounts.push_back(u.email);
  return {{"time", format_iso(now_ms())},
          {"event", "seeded"},
          {"accounts", accounts},
          {"password", config.demo_password}};
}

// Everything one running backend owns, built in dependency order.
struct Backend {
  // Members are initialised in declaration order, so the store exists before tokens and files,
  // which both receive it. Tokens and files are given the member copy of the config, not the
  // argument c.
  explicit Backend(const Config& c, const std::string& secret)
      : config(c),
        store(c.database(), static_cast<std::size_t>(c.threads)),
        tokens(store, secret, config),
        files(config, store, secret) {}

  // This is a copy owned by the Backend, and it is the copy handed to tokens and files. serve
  // later writes the bound port into it.
  Config config;
  db::SqlStore store;
  auth::TokenService tokens;
  storage::FileStore files;
};

}  // namespace

// Creates dir and any missing parents. A folder that already exists is not an error, and only a
// creation failure is returned.
hearthkit::Status prepare_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Error{"cannot create the data folder " + dir.string() + ": " + ec.message()};
  // replace sets the mode to exactly read, write and search for the owner, which clears any group
  // or other bits already on the folder.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return hearthkit::success();
}

hearthkit::Result<std::string> load_or_create_secret(const std::filesystem::path& dir) {
  auto path = dir / "signing-secret";
  // O_EXCL makes creation atomic. Only one caller creates the file and writes a fresh secret; a
  // caller that finds the file already there gets EEXIST and falls through to read it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    auto secret = random_token(48);
    bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    // fsync is evaluated before ok, so it runs even after a short write, and ok needs both steps
    // to have succeeded.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok) {
      // The partial file is removed so that the next start creates a new secret rather than
      // reading a bad one.
      std::filesystem::remove(path);
      return Error{"cannot write the signing secret in " + dir.string()};
    }
  } else if (errno != EEXIST) {
    return Error{"cannot create the signing secret in " + dir.string()};
  }
  struct stat st {};
  // Both a new file and an existing one must have no group or other bits. For a file with mode
  // 0644, 0644 & 077 gives 044, so it is refused rather than used.
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 077) != 0) {
    return Error{"the signing secret " + path.string() +
                 " must be readable by its owner only (chmod 600)"};
  }
  std::ifstream in(path, std::ios::binary);
  std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fewer than 32 bytes counts as damaged; an empty file is one example.
  if (secret.size() < 32) return Error{"the signing secret in " + dir.string() + " is damaged"};
  return secret;
}

// Sets up the folder and secret the same way serve does, then seeds. It returns 0 whether or not
// seeding happened, and logs which of the two it was.
int run_seed(const Config& config) {
  if (auto st = prepare_data_dir(config.data_dir); !st) {
    std::cerr << "banterly-backend: " << st.error().message << '\n';
    return 1;
  }
  auto secret = load_or_create_secret(config.data_dir);
  if (!secret) {
    std::cerr << "banterly-backend: " << secret.error().message << '\n';
    return 1;
  }
  Backend backend(config, *secret);
  bool seeded = seed::seed_demo(backend.config, backend.store, backend.files);
  log_line(seeded ? seeded_line(config)
                  : nlohmann::json{{"time", format_iso(now_ms())},
                                   {"event", "seed skipped: the database already has users"}});
  return 0;
}

int serve(const Config& config) {
  if (auto st = prepare_data_dir(config.data_dir); !st) {
    std::cerr << "banterly-backend: " << st.error().message << '\n';
    return 1;
  }
  auto secret = load_or_create_secret(config.data_dir);
  if (!secret) {
    std::cerr << "banterly-backend: " << secret.error().message << '\n';
    return 1;
  }
  // --host must be a literal IP address. A host name is refused here rather than resolved.
  net::ip::tcp::endpoint endpoint;
  boost::system::error_code address_error;
  auto address = net::ip::make_address(config.host, address_error);
  if (address_error) {
    std::cerr << "banterly-backend: --host " << config.host << " is not an IP address\n";
    return 1;
  }
  endpoint = {address, config.port};

  // I/O threads only read and write sockets; requests are answered on `--threads` workers, so a
  // slow query or a password hash never holds up other connections.
  const int io_threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  // The concurrency hint matches the number of threads that run the context. hardware_concurrency
  // may report 0, which the clamp raises to 1, and larger machines are capped at 4.
  net::io_context ioc(io_threads);
  // This is declared before the state, services and threads that refer to its members, so it is
  // destroyed after all of them.
  auto backend = std::make_unique<Backend>(config, *secret);
  auto state = std::make_shared<SharedState>(backend->config, backend->store, backend->tokens);
  net::thread_pool workers(static_cast<std::size_t>(config.threads));
  // From here on, SharedState::run_request posts request work to this pool instead of running it
  // on the I/O thread that called it.
  state->set_workers(&workers);
  // Several processes may serve one PostgreSQL database: they share the password-guessing
  // limits, and what one publishes on a realtime topic the others deliver to their listeners.
  const bool shared_database = backend->store.dialect() == db::Dialect::Postgres;
  std::unique_ptr<realtime::PostgresRelay> relay;
  if (shared_database) {
    // The delivery callback holds only a weak pointer, so an event that arrives after the state is
    // gone is dropped.
    relay = std::make_unique<realtime::PostgresRelay>(
        config.database_url,
        [weak = std::weak_ptr<SharedState>(state)](const realtime::RelayedEvent& e) {
          if (auto s = weak.lock()) s->deliver_relayed(e);
        },
        [&state](std::string_view what) { state->log_error("realtime relay", what); });
    // When the relay reports that events may have been missed, every local websocket session has
    // all its joins ended, and clients must join again.
    relay->on_missed([weak = std::weak_ptr<SharedState>(state)] {
      if (auto s = weak.lock()) s->relay_missed_events();
    });
    state->set_relay(relay.get());
    relay->start();
    // Waits at most ten seconds. On a timeout the server still starts and only logs the problem.
    if (!relay->wait_listening(std::chrono::seconds(10))) {
      state->log_error("realtime relay",
                       "not listening yet; events of other processes may be late");
    }
  }
  // On PostgreSQL the password-guess buckets are kept in the database so that all processes count
  // together. Otherwise no bucket store is passed.
  auth::AuthService auth(backend->config, backend->store, backend->tokens,
                         shared_database
                             ? std::make_unique<auth::StoredAttemptBuckets>(backend->store.pool())
                             : nullptr);
  // Ending a user's sessions closes their local websocket joins and, through the relay, those in
  // other processes too.
  auth.on_sessions_ended([&state](const std::string& user_id) { state->sessions_ended(user_id); });
  rest::RestService rest(backend->store);
  auth.register_routes(state->router());
  rest.register_routes(state->router());
  backend->files.register_routes(state->router());
  // Upgrades are taken over before routing; a plain request here gets a clear answer.
  state->router()
      .scope("/realtime/v1", http::ErrorStyle::Function)
      .add(http::bhttp::verb::get, "/websocket", http::Access::ApiKey, [](http::RequestContext&) {
        return http::error_response(http::ErrorStyle::Function, http::bhttp::status::bad_request,
                                    "websocket_expected",
                                    "Connect with a WebSocket upgrade and vsn 1.0.0 or 2.0.0.");
      });
  if (config.test_hooks) {
    // Lets end-to-end tests announce events before the chat service exists to do so.
    state->router()
        .scope("/_test", http::ErrorStyle::Function)
        .add(http::bhttp::verb::post, "/publish", http::Access::ApiKey,
             [&state](http::RequestContext& ctx) {
               auto body = parse_json(ctx.request.body());
               // topic and event must both be strings. payload is optional and defaults to an
               // empty object.
               if (!body.is_object() || !body.value("topic", nlohmann::json()).is_string() ||
                   !body.value("event", nlohmann::json()).is_string()) {
                 return http::error_response(http::ErrorStyle::Function,
                                             http::bhttp::status::bad_request, "bad_json",
                                             "Send topic, event and payload.");
               }
               // The event goes to local subscribers and, when a relay is set, to other processes
               // as well.
               state->publish(body["topic"], body["event"],
                              body.value("payload", nlohmann::json::object()));
               return http::json_response(http::bhttp::status::ok, {{"ok", true}});
             });
  }
  chat::Services chat_services{backend->config, backend->store, backend->files, *state};
  chat::register_chat_routes(state->router(), chat_services);
  // Sends scheduled messages and digests in the background; also serves the GIF files.
  chat::MessageBackground message_background(state->router(), chat_services);

  std::shared_ptr<Listener> listener;
  try {
    // If listening on the endpoint fails, the constructor throws and serve ends with status 1.
    listener = std::make_shared<Listener>(ioc, endpoint, state);
  } catch (const boost::system::system_error& e) {
    std::cerr << "banterly-backend: cannot listen on " << config.host << ":" << config.port << ": "
              << e.code().message() << '\n';
    return 1;
  }
  // Port 0 picks a free port; links and token issuers must carry the real one.
  backend->config.port = listener->port();
  // Seeding runs only after the real port is stored, so anything seed_demo derives from the config
  // carries that port. A line is logged only if seeding actually happened.
  if (config.seed && seed::seed_demo(backend->config, backend->store, backend->files)) {
    log_line(seeded_line(config));
  }

  // Only the first SIGINT or SIGTERM is handled, because the wait below is never re-armed.
  net::signal_set signals(ioc, SIGINT, SIGTERM);
  net::steady_timer drain_timer(ioc);
  auto stop_deadline = std::chrono::steady_clock::now();
  std::function<void()> wait_for_drain;
  // Checks every 50 ms. It ends by stopping the io_context, which lets each run_io loop return;
  // any connection still open at the deadline is cut off at that point.
  wait_for_drain = [&] {
    // In-flight requests finish; after ten seconds whatever is left is cut off.
    if (state->open_connections() == 0 || std::chrono::steady_clock::now() >= stop_deadline) {
      ioc.stop();
      return;
    }
    drain_timer.expires_after(std::chrono::milliseconds(50));
    drain_timer.async_wait([&](boost::system::error_code) { wait_for_drain(); });
  };
  signals.async_wait([&](boost::system::error_code ec, int) {
    // ec is set when the wait is cancelled, for example as the context shuts down, and then
    // nothing else is done.
    if (ec) return;
    log_line({{"time", format_iso(now_ms())}, {"event", "stopping"}});
    // Stops accepting new connections first, then stops the existing sessions. The ten-second
    // deadline is set just before polling starts.
    listener->stop();
    state->shutdown();
    stop_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    wait_for_drain();
  });

  // Accepting starts here. The listening line that follows reports the base URL, which is built
  // from the bound port.
  listener->run();
  log_line({{"time", format_iso(now_ms())},
            {"event", "listening"},
            {"url", backend->config.base_url()},
            {"data", config.data_dir.string()},
            {"database", config.database_url.empty() ? "sqlite" : "postgresql"}});

  // Background message work starts only once the listener runs. It is stopped only after all I/O
  // threads and workers have finished.
  message_background.start();
  // Handlers catch their own failures; should one slip through anyway, it is logged and the
  // thread goes on serving rather than taking the whole backend down.
  auto run_io = [&ioc, &state] {
    for (;;) {
      try {
        // run returns normally only when the context is stopped or has no work left. A throw is
        // logged, and the loop calls run again on the same context.
        ioc.run();
        return;
      } catch (const std::exception& e) {
        state->log_error("io", e.what());
      } catch (...) {
        state->log_error("io", "unknown failure");
      }
    }
  };
  std::vector<std::thread> io;
  // Spawns io_threads - 1 threads because the calling thread is the last one; with io_threads of
  // 4, three threads are spawned plus this one.
  for (int i = 1; i < io_threads; ++i) io.emplace_back(run_io);
  run_io();
  for (auto& t : io) t.join();
  // Waits for request work already posted to the pool. It runs after every I/O thread has ended,
  // so no new work can arrive.
  workers.join();
  message_background.stop();
  if (relay) {
    // Whatever was published last still reaches the other processes.
    state->set_relay(nullptr);
    relay->stop();
  }
  state->flush_log();
  log_line({{"time", format_iso(now_ms())}, {"event", "stopped"}});
  return 0;
}

}  // namespace banterly
