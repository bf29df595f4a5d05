/*
 * Builds a broadcast once, in every wire form that subscribers asked for, as shared immutable
 * strings. The topic gets a "realtime:" prefix. Version 2 uses the binary broadcast form when the
 * topic and event each fit in 255 bytes, since their lengths take one byte each. Otherwise it
 * falls back to a text frame. Version 1 is always a text frame. A form nobody wants is not built.
 */
#include "backend/realtime/broadcast.hpp"

namespace banterly::realtime {

using nlohmann::json;

std::shared_ptr<const Broadcast> make_broadcast(const std::string& topic, const std::string& event,
                                                const json& payload, std::int64_t access_version,
                                                bool want_v1, bool want_v2) {
  auto b = std::make_shared<Broadcast>();
  b->full_topic = "realtime:" + topic;
  b->access_version = access_version;
  const bool fits = b->full_topic.size() <= 255 && event.size() <= 255;
  auto as_text = [&](Vsn vsn) {
    return std::make_shared<const std::string>(
        encode_text(Frame{std::nullopt,
                          std::nullopt,
                          b->full_topic,
                          "broadcast",
                          {{"type", "broadcast"}, {"event", event}, {"payload", payload}}},
                    vsn));
  };
  if (want_v2) {
    b->v2_binary = fits;
    b->v2 = fits ? std::make_shared<const std::string>(
                       encode_binary_broadcast(b->full_topic, event, payload))
                 : as_text(Vsn::V2);
  }
  if (want_v1) b->v1 = as_text(Vsn::V1);
  return b;
}

}  // namespace banterly::realtime
