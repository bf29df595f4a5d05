#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "hearthkit/result.hpp"

namespace banterly::realtime {

/// What one backend process tells the others so that their listeners hear it too.
struct RelayedEvent {
  enum class Kind {
    /// `event` with `payload` on `topic`, published under `access_version` when the sender read
    /// one (it does only when it had listeners of its own); without it, the receiver reads the
    /// current one, which is never older.
    Broadcast,
    /// The ended sessions of `user_id` lose their joins at once (sign-out, a new password).
    SessionsEnded,
  };
  Kind kind = Kind::Broadcast;
  std::string topic;  ///< "channel:{id}"
  std::string event;
  nlohmann::json payload;
  std::optional<std::int64_t> access_version;
  std::string user_id;

  bool operator==(const RelayedEvent&) const = default;
};

/// Carries events between the backend processes that serve one database. The fan-out hands it
/// every event published in this process; it hands the events of other processes back to the
/// fan-out, which delivers them to the local connections with access checked as for its own.
/// With one process (SQLite) there is no relay: the fan-out alone reaches every listener.
class Relay {
 public:
  virtual ~Relay() = default;
  /// Passes an event published here on to the other processes. Never blocks on the network.
  virtual void send(RelayedEvent event) = 0;
};

/// The largest notification PostgreSQL carries is 7,999 bytes; a longer one travels as a
/// reference to a row that holds it.
inline constexpr std::size_t kNotificationLimit = 7999;

/// A notification as it arrives: whose it is, and the event or the row id holding it.
struct Notification {
  std::string origin;  ///< the sending process's random id
  std::variant<RelayedEvent, std::int64_t> body;
};

/// The notification text of `event` from process `origin` (JSON, compact), numbered `sequence`
/// so that PostgreSQL never folds two equal events sent together into one. It may be longer
/// than kNotificationLimit; the caller then stores it and sends encode_reference instead.
std::string encode_notification(const std::string& origin, std::uint64_t sequence,
                                const RelayedEvent& event);
/// The notification text pointing at the stored row `id`.
std::string encode_reference(const std::string& origin, std::int64_t id);
/// Reads a notification text (either form); the error says what is wrong with it. A stored row's
/// text must hold an event, never another reference (`allow_reference` false).
hearthkit::Result<Notification> decode_notification(std::string_view text,
                                                    bool allow_reference = true);

}  // namespace banterly::realtime
