#include "chat/messages/message_routes.hpp"

namespace banterly::chat {

// FIXME: the message calls are not served yet.
void register_message_routes(ChatRoutes& /*routes*/) {}

}  // namespace banterly::chat
