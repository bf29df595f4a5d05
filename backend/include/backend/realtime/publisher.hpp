#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace banterly::realtime {

/// How services inside the server announce changes on realtime topics. The chat service gets
/// one and calls, for example, publish("channel:" + id, "message.created", message).
class Publisher {
 public:
  virtual ~Publisher() = default;

  /// Broadcasts `event` with `payload` to every connection joined to `topic` ("channel:{id}",
  /// "space:{id}", "user:{id}") whose user may still join it. Never blocks on a connection.
  virtual void publish(const std::string& topic, const std::string& event,
                       const nlohmann::json& payload) = 0;
};

}  // namespace banterly::realtime
