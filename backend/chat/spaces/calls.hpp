#pragma once

#include <optional>
#include <string>

#include "backend/db/database.hpp"
#include "chat/service/call.hpp"

namespace banterly::chat {

// The calls of this folder, by area; register_space_routes adds them all.

/// Spaces, their people, invite codes and e-mailed invitations.
void register_space_calls(ChatRoutes& routes);
/// Hubs and their people.
void register_hub_calls(ChatRoutes& routes);
/// Channels, direct conversations, channel order and channel people.
void register_channel_calls(ChatRoutes& routes);
/// The caller's own account: notification preferences, picture, deletion.
void register_account_calls(ChatRoutes& routes);

/// Records an e-mailed invitation to the space (for a guest: to one hub) in `role`, replacing a
/// pending one to the same address, and writes the e-mail with its link; `what` names what the
/// person is invited to. Yields the `Invite` record.
nlohmann::json create_invitation(Call& call, db::Database& db, const std::string& space_id,
                                 const std::string& email, const std::string& role,
                                 const std::optional<std::string>& hub_id, const std::string& what);

}  // namespace banterly::chat
