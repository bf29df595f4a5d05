/*
 * Decides whether a user may read a topic of the form kind:id: channel topics need read access to
 * the channel, space topics need space membership, and user topics must name the caller's own id;
 * any other shape, such as "channel:" with no id, is refused with an error naming the topic.
 */
#include "backend/realtime/topic_access.hpp"

namespace banterly::realtime {

hearthkit::Status authorize_topic(db::Store& store, const std::string& user_id,
                                  const std::string& topic) {
  auto colon = topic.find(':');
  bool allowed = false;
  if (colon != std::string::npos && colon + 1 < topic.size()) {
    auto kind = topic.substr(0, colon);
    auto id = topic.substr(colon + 1);
    if (kind == "channel")
      allowed = store.can_read_channel(user_id, id);
    else if (kind == "space")
      allowed = store.is_space_member(user_id, id);
    else if (kind == "user")
      allowed = id == user_id;
  }
  if (allowed) return hearthkit::success();
  return hearthkit::Error{
      "Unauthorized: You do not have permissions to read from this Channel topic: " + topic};
}

}  // namespace banterly::realtime
