/*
 * Turns relayed events into compact JSON notification texts and back. encode_notification writes
 * either a broadcast (topic, event, payload, optional access version) or a sessions-ended record
 * for one user, each tagged with origin and sequence number. encode_reference writes only the
 * origin and a row id, for a notification whose body sits in a stored row. decode_notification
 * checks the fields each kind needs and returns a Notification whose body is either that row id or
 * a RelayedEvent.
 */
#include "backend/realtime/relay.hpp"

#include "backend/util/json.hpp"

namespace banterly::realtime {

using hearthkit::Error;
using nlohmann::json;

namespace {

// Short keys: every byte counts against the notification limit.
//   o origin, n sequence, k kind ("b" broadcast, "s" sessions ended), t topic, e event, v access
//   version, p payload, u user id, r the id of the row holding a long notification.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Returns a pointer into j rather than a copy, so it is valid only while j lives; it is nullptr
// when the key is missing or not a string.
const std::string* text_at(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Only integer JSON numbers count: 5.0, "5" and a missing key all give nullopt.
std::optional<std::int64_t> integer_at(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

}  // namespace

std::string encode_notification(const std::string& origin, std::uint64_t sequence,
                                const RelayedEvent& event) {
  if (event.kind == RelayedEvent::Kind::SessionsEnded) {
    return dump({{"o", origin}, {"n", sequence}, {"k", "s"}, {"u", event.user_id}});
  }
  json j = {{"o", origin},      {"n", sequence},    {"k", "b"},
            {"t", event.topic}, {"e", event.event}, {"p", event.payload}};
  // The access version is written only when present, so decoding reads a missing "v" as no
  // version.
  if (event.access_version) j["v"] = *event.access_version;
  return dump(j);
}

std::string encode_reference(const std::string& origin, std::int64_t id) {
  return dump({{"o", origin}, {"r", id}});
}

hearthkit::Result<Notification> decode_notification(std::string_view text, bool allow_reference) {
  auto j = parse_json(text);
  if (j.is_discarded() || !j.is_object()) return Error{"not a JSON object"};
  const auto* origin = text_at(j, "o");
  if (!origin || origin->empty()) return Error{"no origin"};
  // The body starts as 0 and is replaced on both success paths below.
  Notification n{*origin, std::int64_t{0}};
  if (j.contains("r")) {
    auto id = integer_at(j, "r");
    // Checked before the id's form, so with allow_reference false any "r" key is refused, even a
    // malformed one.
    if (!allow_reference) return Error{"a stored notification refers to another"};
    if (!id || *id <= 0) return Error{"a reference without a row id"};
    n.body = *id;
    return n;
  }
  const auto* kind = text_at(j, "k");
  if (!kind) return Error{"no kind"};
  RelayedEvent e;
  if (*kind == "s") {
    const auto* user = text_at(j, "u");
    if (!user || user->empty()) return Error{"ended sessions without a user"};
    e.kind = RelayedEvent::Kind::SessionsEnded;
    e.user_id = *user;
  } else if (*kind == "b") {
    const auto* topic = text_at(j, "t");
    const auto* event = text_at(j, "e");
    auto payload = j.find("p");
    if (!topic || topic->empty() || !event || event->empty() || payload == j.end()) {
      return Error{"a broadcast without its topic, event or payload"};
    }
    if (j.contains("v")) {
      auto version = integer_at(j, "v");
      if (!version) return Error{"an access version that is no whole number"};
      e.access_version = *version;
    }
    e.topic = *topic;
    e.event = *event;
    e.payload = std::move(*payload);
  } else {
    return Error{"unknown kind \"" + *kind + "\""};
  }
  n.body = std::move(e);
  return n;
}

}  // namespace banterly::realtime
