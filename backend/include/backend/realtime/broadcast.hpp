#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/realtime/phoenix.hpp"

namespace banterly::realtime {

/// One published event, encoded once and shared by every connection that receives it.
struct Broadcast {
  std::string full_topic;  ///< "realtime:channel:{id}"
  /// The store's access version read when it was published: a connection whose right to the
  /// topic was confirmed at an older version checks it again before passing this on.
  std::int64_t access_version = 0;
  /// The frame per protocol version, and whether it is binary.
  std::shared_ptr<const std::string> v2, v1;
  bool v2_binary = true;

  const std::shared_ptr<const std::string>& frame(Vsn vsn) const {
    return vsn == Vsn::V2 ? v2 : v1;
  }
  bool binary(Vsn vsn) const { return vsn == Vsn::V2 && v2_binary; }
};

/// Encodes `event` with `payload` on `topic` ("channel:{id}") for the versions asked for.
std::shared_ptr<const Broadcast> make_broadcast(const std::string& topic, const std::string& event,
                                                const nlohmann::json& payload,
                                                std::int64_t access_version, bool want_v1,
                                                bool want_v2);

}  // namespace banterly::realtime
