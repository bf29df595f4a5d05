#pragma once

#include "chat/service/call.hpp"

namespace banterly::chat {

/// Spaces, members, invitations, hubs, channels and the account's settings.
void register_space_routes(ChatRoutes& routes);

}  // namespace banterly::chat
