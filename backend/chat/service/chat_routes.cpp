/*
 * Builds the chat route scope under /functions/v1/chat and has the space and message modules
 * register their handlers into it.
 */
#include "chat/service/chat_routes.hpp"

#include "chat/messages/message_routes.hpp"
#include "chat/service/call.hpp"
#include "chat/spaces/space_routes.hpp"

namespace banterly::chat {

void register_chat_routes(http::Router& router, Services& services) {
  ChatRoutes routes(router.scope("/functions/v1/chat", http::ErrorStyle::Function), services);
  register_space_routes(routes);
  register_message_routes(routes);
}

}  // namespace banterly::chat
