#pragma once

#include <string>

#include "backend/db/store.hpp"
#include "hearthkit/result.hpp"

namespace banterly::realtime {

/// Decides whether a user may join a private topic: "channel:{id}" for readers of the channel,
/// "space:{id}" for members of the space, "user:{id}" for that user alone. The error message
/// contains "Unauthorized", which clients take as a refusal that retrying will not fix.
hearthkit::Status authorize_topic(db::Store& store, const std::string& user_id,
                                  const std::string& topic);

}  // namespace banterly::realtime
