#pragma once

#include "backend/http/router.hpp"
#include "chat/service/services.hpp"

namespace banterly::chat {

/// Registers every call of the chat service under "/functions/v1/chat".
void register_chat_routes(http::Router& router, Services& services);

}  // namespace banterly::chat
