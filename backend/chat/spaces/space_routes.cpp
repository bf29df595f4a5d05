#include "chat/spaces/space_routes.hpp"

namespace banterly::chat {

void register_space_routes(ChatRoutes& /*routes*/) {}

}  // namespace banterly::chat
