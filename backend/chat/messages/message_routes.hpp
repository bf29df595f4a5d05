#pragma once

#include "chat/service/call.hpp"

namespace banterly::chat {

/// Messages, reactions, threads, files, GIFs, scheduled messages and notifications.
void register_message_routes(ChatRoutes& routes);

}  // namespace banterly::chat
