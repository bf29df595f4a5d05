#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace banterly::realtime {

/// Protocol versions the realtime client may ask for with `vsn`.
enum class Vsn { V1, V2 };

/// One Phoenix channel message.
struct Frame {
  std::optional<std::string> join_ref;
  std::optional<std::string> ref;
  std::string topic;
  std::string event;
  nlohmann::json payload;
};

/// Reads a text frame: an array [join_ref, ref, topic, event, payload] in 2.0.0, an object in
/// 1.0.0. nullopt when it is neither.
std::optional<Frame> decode_text(const std::string& text, Vsn vsn);

/// Writes a frame as text in the client's version.
std::string encode_text(const Frame& frame, Vsn vsn);

/// Writes a server broadcast as the binary "user broadcast" frame of 2.0.0: kind 4, the lengths
/// of topic, event and metadata, the payload encoding (1 = JSON), then the texts and the JSON
/// payload. Topic and event must be at most 255 bytes.
std::string encode_binary_broadcast(const std::string& topic, const std::string& event,
                                    const nlohmann::json& payload);

/// A reply to the push `request` with status "ok" or "error" and a response object.
Frame reply(const Frame& request, bool ok, nlohmann::json response);

}  // namespace banterly::realtime
