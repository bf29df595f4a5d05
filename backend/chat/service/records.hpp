#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/db/database.hpp"
#include "chat/rules/model.hpp"
#include "chat/service/services.hpp"

namespace banterly::chat {

// The records the chat service answers with, shaped as the UI reads them. Pictures are stored
// files whose addresses are signed on every read.

/// The shown name of an account its owner deleted.
inline constexpr const char* kDeletedUserName = "Deleted user";

/// The `Profile` of a user: `id`, `full_name`, `email`, `avatar_url`; none for an unknown id.
std::optional<nlohmann::json> profile_json(db::Database& db, Services& services,
                                           const std::string& user_id);

/// The address at which the join form accepts a space's invite code.
std::string share_url(const Config& config, const std::string& invite_code);

/// The `Space` record; none for an unknown id.
std::optional<nlohmann::json> space_json(db::Database& db, Services& services,
                                         const std::string& space_id);

/// A `Hub` record from its row.
nlohmann::json hub_json(const db::HubRecord& hub);

/// The `Channel` records of a space that the person may read, with their own settings, counts
/// and order, and for direct conversations the other person's fields.
nlohmann::json channel_list(db::Database& db, Services& services, const std::string& space_id,
                            const std::string& user_id);

/// One `Channel` record as `channel_list` shapes it; none when the person may not read it.
std::optional<nlohmann::json> channel_json(db::Database& db, Services& services,
                                           const std::string& channel_id,
                                           const std::string& user_id);

/// The ids of a space's members.
std::vector<std::string> space_member_ids(db::Database& db, const std::string& space_id);

}  // namespace banterly::chat
