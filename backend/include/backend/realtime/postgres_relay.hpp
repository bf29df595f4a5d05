#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "backend/realtime/relay.hpp"

namespace banterly::realtime {

/// The relay between backend processes that share one PostgreSQL database: NOTIFY on the
/// channel `banterly_realtime` to send, LISTEN to receive. It keeps two connections of its own
/// (made from the database address): a sender thread batches queued events into one NOTIFY
/// round trip, and a listener thread hands the events of other processes to `deliver`. A
/// notification longer than PostgreSQL allows travels as the id of a row in
/// `realtime_relay_payload`, which the sender fills and prunes. Both threads reconnect after a
/// lost connection. Events this process sent come back over LISTEN too; they are recognised
/// by the process's origin id and dropped, since the local fan-out delivered them already.
class PostgresRelay final : public Relay {
 public:
  using Deliver = std::function<void(const RelayedEvent&)>;
  using Log = std::function<void(std::string_view)>;

  struct Options {
    /// The NOTIFY channel (lower-case letters, digits and "_"); every process of one deployment
    /// uses the same. Connections show as "banterly relay {channel}" in pg_stat_activity.
    std::string channel = "banterly_realtime";
    /// The wait before the first retry of a lost connection; it doubles up to `retry_max`.
    std::chrono::milliseconds retry_min{250};
    std::chrono::milliseconds retry_max{5000};
    /// Events kept while the database cannot be reached; past this the oldest are dropped.
    std::size_t max_queued = 10000;
    /// Stored long notifications older than this are removed.
    std::chrono::seconds keep_stored{300};
  };

  /// `url` is a `postgresql://` address; it is never logged (it may hold a password). Throws
  /// std::invalid_argument for a channel name outside what Options allows.
  PostgresRelay(std::string url, Deliver deliver, Log log);
  PostgresRelay(std::string url, Deliver deliver, Log log, Options options);
  /// Stops both threads.
  ~PostgresRelay() override;
  PostgresRelay(const PostgresRelay&) = delete;
  PostgresRelay& operator=(const PostgresRelay&) = delete;

  /// What to do after the listener heard nothing for a while (it lost its connection and made
  /// a new one): events other processes sent meanwhile were missed. Set before start().
  void on_missed(std::function<void()> missed) { missed_ = std::move(missed); }

  /// Starts the sender and the listener.
  void start();
  /// Sends what is queued (as far as the database can be reached), then stops both threads.
  void stop();
  /// Waits until the listener's LISTEN is in place; false when `timeout` passed first.
  bool wait_listening(std::chrono::milliseconds timeout);

  void send(RelayedEvent event) override;

  /// This process's id in the notifications it sends.
  const std::string& origin() const { return origin_; }

 private:
  void send_loop();
  void listen_loop();
  /// Sleeps for the retry wait (cut short by stop); false when stopping.
  bool back_off(std::chrono::milliseconds& wait);

  const std::string url_;
  const Deliver deliver_;
  const Log log_;
  const Options options_;
  const std::string origin_;
  const std::string name_;  ///< application_name of its connections
  std::function<void()> missed_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RelayedEvent> queue_;
  std::uint64_t sequence_ = 0;
  bool stopping_ = false;
  bool listening_ = false;
  std::size_t dropped_ = 0;
  /// An eventfd that cuts the listener's wait short at stop.
  struct WakeFd {
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;
    int fd;
  } wake_;
  std::thread sender_, listener_;
};

}  // namespace banterly::realtime
