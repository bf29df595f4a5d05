/*
 * Relays events between server processes through PostgreSQL LISTEN/NOTIFY on one channel, each
 * process with its own connection and thread for sending and for listening. send queues events
 * under a mutex, dropping the oldest when full. The sender thread takes batches of up to kBatch,
 * and notifications longer than kNotificationLimit are stored in an unlogged table and sent as a
 * row reference. The listener polls the connection socket together with an eventfd, skips
 * notifications carrying its own random origin, fetches referenced rows and passes each event to
 * deliver_. Both threads reconnect with doubling back-off, and stop wakes them and joins both.
 */
#include "backend/realtime/postgres_relay.hpp"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "backend/util/crypto.hpp"

namespace banterly::realtime {

namespace {

using Clock = std::chrono::steady_clock;

// Events sent in one round trip at most.
constexpr std::size_t kBatch = 256;
// A connection quiet for this long is asked whether it is still there.
constexpr auto kQuietCheck = std::chrono::seconds(30);
// This is how often old stored payloads are deleted, and how long an idle sender waits before
// checking again.
constexpr auto kPruneEvery = std::chrono::seconds(60);

struct ConnCloser {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;
struct ResultCloser {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Res = std::unique_ptr<PGresult, ResultCloser>;
struct NotifyCloser {
  void operator()(PGnotify* n) const { PQfreemem(n); }
};

// libpq's last message on one line.
std::string problem(PGconn* c) {
  // A null connection means libpq could not allocate one.
  std::string m = c ? PQerrorMessage(c) : "out of memory";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  for (auto& ch : m) {
    if (ch == '\n') ch = ' ';
  }
  // Trailing newlines and spaces are trimmed and inner newlines become spaces, so each log entry
  // stays on one line.
  return m.empty() ? "unknown failure" : m;
}

bool connected(PGconn* c) { return c && PQstatus(c) == CONNECTION_OK; }

Conn connect(const std::string& url, const std::string& name, std::string& why) {
  // The address's own settings, with a bounded wait and a name that shows in pg_stat_activity.
  const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
  // With expand_dbname set to 1, the url given as dbname is parsed as a full connection string.
  // connect_timeout bounds the wait to 5 seconds.
  const char* values[] = {url.c_str(), "5", name.c_str(), nullptr};
  Conn c(PQconnectdbParams(keys, values, 1));
  if (!connected(c.get())) {
    why = problem(c.get());
    return nullptr;
  }
  // Notices ("already exists, skipping") are not failures; keep them off standard error.
  PQsetNoticeProcessor(
      c.get(), [](void*, const char*) {}, nullptr);
  return c;
}

// Runs one statement with text parameters; null (and why) unless it succeeded.
Res run(PGconn* c, const char* sql, const std::vector<const char*>& params, std::string& why) {
  // Parameters are sent as text with server-inferred types, and results come back as text.
  Res r(PQexecParams(c, sql, static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                     nullptr, 0));
  // A null result is treated as a fatal error.
  auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    why = problem(c);
    return nullptr;
  }
  return r;
}

// Runs statements without parameters (several may be given at once).
bool run_plain(PGconn* c, const char* sql, std::string& why) {
  Res r(PQexec(c, sql));
  auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    why = problem(c);
    return false;
  }
  return true;
}

// The table of long notifications: unlogged, since what it holds matters for minutes only. Two
// processes starting together take turns.
bool prepare_table(PGconn* c, std::string& why) {
  // The transaction-scoped advisory lock, held until COMMIT, serializes concurrent creators.
  if (run_plain(c,
                "BEGIN;"
                "SELECT pg_advisory_xact_lock(7316455501);"
                "CREATE UNLOGGED TABLE IF NOT EXISTS realtime_relay_payload ("
                "  id bigserial PRIMARY KEY,"
                "  body text NOT NULL,"
                "  created_at timestamptz NOT NULL DEFAULT now());"
                "COMMIT;",
                why)) {
    return true;
  }
  std::string ignored;
  // This ends the aborted transaction so the connection is usable, or is closed by the caller.
  run_plain(c, "ROLLBACK", ignored);
  return false;
}

}  // namespace

// The eventfd is written only by stop, which makes it readable and ends the listener's poll early.
PostgresRelay::WakeFd::WakeFd() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

PostgresRelay::WakeFd::~WakeFd() { ::close(fd); }

PostgresRelay::PostgresRelay(std::string url, Deliver deliver, Log log)
    : PostgresRelay(std::move(url), std::move(deliver), std::move(log), Options{}) {}

PostgresRelay::PostgresRelay(std::string url, Deliver deliver, Log log, Options options)
    : url_(std::move(url)),
      deliver_(std::move(deliver)),
      log_(std::move(log)),
      options_(std::move(options)),
      origin_(random_token(12)),
      name_("banterly relay " + options_.channel) {
  const auto& c = options_.channel;
  // The channel is spliced unquoted into a LISTEN statement, so only lowercase letters, digits and
  // underscores are allowed.
  if (c.empty() || c.size() > 63 ||
      c.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
    throw std::invalid_argument("a relay channel is 1 to 63 of a-z, 0-9 and _");
  }
}

PostgresRelay::~PostgresRelay() { stop(); }

void PostgresRelay::start() {
  std::lock_guard lock(mutex_);
  // A second start does nothing, and so does a start after stop.
  if (sender_.joinable() || stopping_) return;
  sender_ = std::thread([this] { send_loop(); });
  listener_ = std::thread([this] { listen_loop(); });
}

void PostgresRelay::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  std::uint64_t one = 1;
  // A write of 1 makes the eventfd readable. It is never read back, so the listener sees it on
  // every later poll.
  [[maybe_unused]] auto n = ::write(wake_.fd, &one, sizeof one);
  // Both threads are joined after the wake-ups, so destruction waits for them to finish.
  if (sender_.joinable()) sender_.join();
  if (listener_.joinable()) listener_.join();
}

bool PostgresRelay::wait_listening(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns false if the listener has not issued LISTEN within the timeout.
  return changed_.wait_for(lock, timeout, [this] { return listening_; });
}

void PostgresRelay::send(RelayedEvent event) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // With max_queued 3 and three events queued, a fourth pushes out the oldest and raises
    // dropped_. The sender logs the count later.
    if (queue_.size() >= options_.max_queued) {
      queue_.pop_front();
      ++dropped_;
    }
    queue_.push_back(std::move(event));
  }
  changed_.notify_all();
}

bool PostgresRelay::back_off(std::chrono::milliseconds& wait) {
  std::unique_lock lock(mutex_);
  // The wait ends early only for stopping. A false result tells the caller to quit.
  const bool stop = changed_.wait_for(lock, wait, [this] { return stopping_; });
  // The wait doubles on each call up to retry_max, for example from 100 ms to 200 ms and then 400
  // ms.
  wait = std::min(wait * 2, options_.retry_max);
  return !stop;
}

void PostgresRelay::send_loop() {
  Conn conn;
  std::vector<RelayedEvent> pending;
  auto wait = options_.retry_min;
  bool away = false;
  // Set one interval back so the first loop with a connection prunes at once.
  auto last_prune = Clock::now() - kPruneEvery;

  // Sends `pending` in one round trip: long events are stored first and sent as their row's
  // id, in the same transaction, so a listener that reads the reference finds the row.
  auto notify = [&](std::string& why) {
    std::vector<std::string> texts;
    texts.reserve(pending.size());
    bool any_long = false;
    for (const auto& e : pending) {
      // sequence_ advances once per event encoded, including events later sent again after a lost
      // connection.
      texts.push_back(encode_notification(origin_, ++sequence_, e));
      any_long = any_long || texts.back().size() > kNotificationLimit;
    }
    // A transaction is opened only when a row must be stored. NOTIFY is delivered at commit, so a
    // listener reading a reference finds its row.
    if (any_long && !run_plain(conn.get(), "BEGIN", why)) return false;
    bool ok = true;
    for (auto& text : texts) {
      // After one failed insert, the other long texts are skipped.
      if (!ok || text.size() <= kNotificationLimit) continue;
      auto stored =
          run(conn.get(), "INSERT INTO realtime_relay_payload (body) VALUES ($1) RETURNING id",
              {text.c_str()}, why);
      ok = stored && PQntuples(stored.get()) == 1;
      if (ok) text = encode_reference(origin_, std::stoll(PQgetvalue(stored.get(), 0, 0)));
    }
    // The whole batch goes as one JSON array, and the statement issues one pg_notify for each
    // element.
    const auto all = nlohmann::json(texts).dump();
    ok = ok && run(conn.get(),
                   "SELECT count(pg_notify($1, n)) FROM json_array_elements_text($2::json) AS x(n)",
                   {options_.channel.c_str(), all.c_str()}, why);
    if (any_long) {
      std::string ignored;
      if (ok) {
        ok = run_plain(conn.get(), "COMMIT", why);
      } else {
        // Rolling back also discards rows already inserted for this batch.
        run_plain(conn.get(), "ROLLBACK", ignored);
      }
    }
    return ok;
  };

  for (;;) {
    bool final = false;
    std::size_t dropped = 0;
    {
      std::unique_lock lock(mutex_);
      if (pending.empty()) {
        // The sender waits only when nothing is left from a failed send, and at most kPruneEvery,
        // so pruning still runs while idle.
        changed_.wait_for(lock, kPruneEvery, [this] { return stopping_ || !queue_.empty(); });
      }
      while (!queue_.empty() && pending.size() < kBatch) {
        pending.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      dropped = std::exchange(dropped_, 0);
      // final is true once stop was asked and the queue is drained into pending.
      final = stopping_ && queue_.empty();
    }
    if (dropped > 0) {
      log_("realtime relay: dropped " + std::to_string(dropped) +
           " events that could not be sent to the other processes in time");
    }
    if (pending.empty()) {
      if (final) return;
    } else {
      if (!connected(conn.get())) {
        std::string why;
        conn = connect(url_, name_, why);
        // The table is prepared on every new connection. A failure counts the same as no
        // connection.
        if (conn && !prepare_table(conn.get(), why)) conn.reset();
        if (!conn) {
          // Only the first failure in a streak is logged. The recovery is logged once as well.
          if (!away) log_("realtime relay: cannot reach the database to send events: " + why);
          away = true;
          // While stopping there is no waiting: what cannot be sent now is dropped.
          if (final || !back_off(wait)) return;
          continue;
        }
        if (away) log_("realtime relay: sending events again");
        away = false;
        // A successful connection resets back-off to its minimum.
        wait = options_.retry_min;
      }
      std::string why;
      if (notify(why)) {
        pending.clear();
      } else if (connected(conn.get())) {
        // The database refused these events themselves; sending them again would fail again.
        log_("realtime relay: dropped " + std::to_string(pending.size()) +
             " events the database refused: " + why);
        pending.clear();
      } else {
        log_("realtime relay: lost the database connection while sending: " + why);
        away = true;
        conn.reset();
        // The batch stays in pending and is retried on the next pass, which reconnects without
        // waiting.
        continue;
      }
      if (final) continue;  // send whatever else is queued, then stop
    }
    // Pruning runs only on a live connection, at most once per kPruneEvery.
    if (connected(conn.get()) && Clock::now() - last_prune >= kPruneEvery) {
      last_prune = Clock::now();
      // count() is passed as the number of seconds for make_interval.
      const auto keep = std::to_string(options_.keep_stored.count());
      std::string why;
      if (!run(conn.get(),
               "DELETE FROM realtime_relay_payload WHERE created_at < now() - make_interval(secs "
               "=> $1::int)",
               {keep.c_str()}, why)) {
        log_("realtime relay: could not prune stored events: " + why);
      }
    }
  }
}

void PostgresRelay::listen_loop() {
  Conn conn;
  auto wait = options_.retry_min;
  bool away = false;
  // last_heard drives the liveness probe after kQuietCheck of silence.
  auto last_heard = Clock::now();

  // One notification: decoded, fetched when it is a reference, dropped when it is our own.
  auto handle = [&](const char* text) {
    auto decoded = decode_notification(text);
    if (!decoded) {
      return log_("realtime relay: ignored a malformed notification: " + decoded.error().message);
    }
    // Notifications this process sent itself come back through LISTEN and are skipped here.
    if (decoded->origin == origin_) return;
    // A reference carries a row id. The event is read back from the table by that id.
    if (const auto* id = std::get_if<std::int64_t>(&decoded->body)) {
      const auto key = std::to_string(*id);
      std::string why;
      auto row = run(conn.get(), "SELECT body FROM realtime_relay_payload WHERE id = $1::bigint",
                     {key.c_str()}, why);
      if (!row || PQntuples(row.get()) != 1) {
        return log_("realtime relay: the stored event " + key + " could not be read" +
                    (row ? std::string(" (it is gone)") : ": " + why));
      }
      auto stored = decode_notification(PQgetvalue(row.get(), 0, 0), false);
      // The stored event must carry the same origin as the reference that named it.
      if (!stored || stored->origin != decoded->origin) {
        return log_("realtime relay: ignored a malformed stored event " + key + ": " +
                    (stored ? std::string("its origin differs") : stored.error().message));
      }
      decoded = std::move(stored);
    }
    try {
      // A throwing deliver_ is logged and does not stop the loop.
      deliver_(std::get<RelayedEvent>(decoded->body));
    } catch (const std::exception& e) {
      log_(std::string("realtime relay: delivering an event failed: ") + e.what());
    }
  };

  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // Stopping is checked at the top of every pass, including after the eventfd wakes poll.
      if (stopping_) return;
    }
    if (!conn) {
      std::string why;
      conn = connect(url_, name_, why);
      const auto listen = "LISTEN " + options_.channel;
      // A failed LISTEN drops the connection and falls into the same back-off as a failed connect.
      if (conn && !run(conn.get(), listen.c_str(), {}, why)) conn.reset();
      if (!conn) {
        if (!away) log_("realtime relay: cannot reach the database to listen: " + why);
        away = true;
        if (!back_off(wait)) return;
        continue;
      }
      if (away) {
        log_(
            "realtime relay: listening again (events other processes sent meanwhile were not "
            "received)");
        // While disconnected, notifications are lost. missed_ lets the owner react to that gap.
        if (missed_) missed_();
      }
      away = false;
      wait = options_.retry_min;
      last_heard = Clock::now();
      {
        std::lock_guard lock(mutex_);
        // listening_ is what wait_listening waits for.
        listening_ = true;
      }
      changed_.notify_all();
    }
    pollfd fds[2] = {{PQsocket(conn.get()), POLLIN, 0}, {wake_.fd, POLLIN, 0}};
    // The 1000 ms poll timeout lets the quiet check run even when nothing arrives.
    const int ready = ::poll(fds, 2, 1000);
    if (ready < 0 && errno != EINTR) {
      log_("realtime relay: poll failed: " +
           std::error_code(errno, std::generic_category()).message());
    }
    // Only stop makes the eventfd readable, so this leads straight to the stopping check.
    if (fds[1].revents != 0) continue;  // stopping
    bool lost = false;
    std::string why;
    if (fds[0].revents != 0) {
      // PQconsumeInput returns 0 when reading from the socket failed.
      lost = PQconsumeInput(conn.get()) == 0;
      last_heard = Clock::now();
    } else if (Clock::now() - last_heard >= kQuietCheck) {
      // A connection quiet for long may be gone without a word (a dropped network path).
      lost = !run(conn.get(), "SELECT 1", {}, why);
      last_heard = Clock::now();
    }
    if (lost && why.empty()) why = problem(conn.get());
    while (!lost) {
      // PQnotifies returns each buffered notification once, and null when none are left.
      std::unique_ptr<PGnotify, NotifyCloser> n(PQnotifies(conn.get()));
      if (!n) break;
      handle(n->extra);
    }
    // After a loss the connection is dropped and listening_ cleared. The next pass reconnects and
    // issues LISTEN again.
    if (lost || !connected(conn.get())) {
      log_("realtime relay: lost the database connection it listens on: " +
           (why.empty() ? problem(conn.get()) : why));
      conn.reset();
      away = true;
      {
        std::lock_guard lock(mutex_);
        listening_ = false;
      }
    }
  }
}

}  // namespace banterly::realtime
