/*
 * Converts Phoenix channel frames to and from text, and encodes binary broadcasts. Version 2
 * frames are five-element arrays [join_ref, ref, topic, event, payload], while version 1 frames
 * are objects with those keys. Refs may arrive as strings or integers and are kept as strings. Any
 * payload that is not an object becomes an empty object, so later code can index it as one. reply
 * answers a request with its own refs and topic.
 */
#include "backend/realtime/phoenix.hpp"

#include "backend/util/json.hpp"

namespace banterly::realtime {

using nlohmann::json;

namespace {
// An integer ref 7 becomes "7". Null, floats, booleans and other types count as no ref.
std::optional<std::string> opt_ref(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  return std::nullopt;
}
json ref_json(const std::optional<std::string>& r) { return r ? json(*r) : json(nullptr); }
}  // namespace

std::optional<Frame> decode_text(const std::string& text, Vsn vsn) {
  auto v = parse_json(text);
  Frame f;
  if (vsn == Vsn::V2) {
    // Only the topic and event must be strings. Ref and payload slots of any type are accepted and
    // normalized below.
    if (!v.is_array() || v.size() != 5 || !v[2].is_string() || !v[3].is_string()) {
      return std::nullopt;
    }
    f.join_ref = opt_ref(v[0]);
    f.ref = opt_ref(v[1]);
    f.topic = v[2].get<std::string>();
    f.event = v[3].get<std::string>();
    f.payload = v[4];
  } else {
    if (!v.is_object() || !v.contains("topic") || !v["topic"].is_string() || !v.contains("event") ||
        !v["event"].is_string()) {
      return std::nullopt;
    }
    // A missing key reads as null and gives no ref.
    f.join_ref = opt_ref(v.value("join_ref", json(nullptr)));
    f.ref = opt_ref(v.value("ref", json(nullptr)));
    f.topic = v["topic"].get<std::string>();
    f.event = v["event"].get<std::string>();
    f.payload = v.value("payload", json::object());
  }
  if (!f.payload.is_object()) f.payload = json::object();
  return f;
}

std::string encode_text(const Frame& f, Vsn vsn) {
  if (vsn == Vsn::V2) {
    // Null refs are written as JSON null, keeping all five positions.
    return json::array({ref_json(f.join_ref), ref_json(f.ref), f.topic, f.event, f.payload})
        .dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return json{{"join_ref", ref_json(f.join_ref)},
              {"ref", ref_json(f.ref)},
              {"topic", f.topic},
              {"event", f.event},
              {"payload", f.payload}}
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string encode_binary_broadcast(const std::string& topic, const std::string& event,
                                    const json& payload) {
  std::string out;
  out.push_back(static_cast<char>(4));
  // Each length takes a single byte. make_broadcast uses this form only when both fit in 255.
  out.push_back(static_cast<char>(topic.size()));
  out.push_back(static_cast<char>(event.size()));
  out.push_back(static_cast<char>(0));
  out.push_back(static_cast<char>(1));
  // Topic and event bytes follow the header back to back. The payload JSON runs to the end of the
  // message.
  out += topic;
  out += event;
  out += payload.dump(-1, ' ', false, json::error_handler_t::replace);
  return out;
}

Frame reply(const Frame& request, bool ok, json response) {
  // The reply keeps the request's join_ref and ref so the client can pair the two.
  return Frame{request.join_ref, request.ref, request.topic, "phx_reply",
               json{{"status", ok ? "ok" : "error"}, {"response", std::move(response)}}};
}

}  // namespace banterly::realtime
