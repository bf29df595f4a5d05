#pragma once

#include <string>

#include "backend/db/database.hpp"

namespace banterly::chat {

// Changes to who belongs to a space, shared by joining, invitations, removal, leaving and
// account deletion. They run inside the caller's write transaction.

/// Adds the person to the space in `role` (nothing when already in it) and to its first public
/// channel of a public hub, so that a newcomer lands somewhere; true when they were added.
bool join_space(db::Database& db, const std::string& space_id, const std::string& user_id,
                const std::string& role);

/// Takes the person out of the space, its hubs and its channels. Their side of direct
/// conversations stays, so the other person still sees whom they talked with.
void remove_from_space(db::Database& db, const std::string& space_id, const std::string& user_id);

/// The number of owners the space has.
int owner_count(db::Database& db, const std::string& space_id);

}  // namespace banterly::chat
