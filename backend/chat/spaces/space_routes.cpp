/*
 * Registers the space, hub, channel and account calls on the chat routes through one function.
 */
#include "chat/spaces/space_routes.hpp"

#include "chat/spaces/calls.hpp"

namespace banterly::chat {

void register_space_routes(ChatRoutes& routes) {
  register_space_calls(routes);
  register_hub_calls(routes);
  register_channel_calls(routes);
  register_account_calls(routes);
}

}  // namespace banterly::chat
