#pragma once

#include <optional>
#include <string>

#include "backend/db/database.hpp"
#include "backend/db/store.hpp"
#include "chat/rules/channel_rules.hpp"
#include "chat/rules/hub_rules.hpp"
#include "chat/rules/model.hpp"

namespace banterly::chat {

// The facts the rules decide on, looked up for one person. Every function takes the open
// database of a `Call::read` / `Call::write`, so checks and changes share one transaction.

/// The person's role in the space; none when they are not in it or it is gone.
std::optional<rules::Role> space_role(db::Database& db, const std::string& space_id,
                                      const std::string& user_id);

/// The caller's role, or ends the request with the 404 that marks the space as gone.
rules::Role require_space_role(db::Database& db, const std::string& space_id,
                               const std::string& user_id);

/// A space by id.
std::optional<db::SpaceRecord> find_space(db::Database& db, const std::string& space_id);

/// A hub by id.
std::optional<db::HubRecord> find_hub(db::Database& db, const std::string& hub_id);

/// A channel by id.
std::optional<db::ChannelRecord> find_channel(db::Database& db, const std::string& channel_id);

/// Whether the person was added to the hub.
bool in_hub(db::Database& db, const std::string& hub_id, const std::string& user_id);

/// Whether the person belongs to the channel.
bool in_channel(db::Database& db, const std::string& channel_id, const std::string& user_id);

/// The hub as the person stands towards it.
rules::HubView hub_view(db::Database& db, const db::HubRecord& hub, const std::string& user_id);

/// A hub of the space that the caller sees, with the caller's view of it; otherwise ends the
/// request with the hub's 404.
struct HubFacts {
  db::HubRecord hub;
  rules::HubView view;
};
HubFacts require_visible_hub(db::Database& db, const std::string& space_id,
                             const std::string& hub_id, const std::string& user_id,
                             rules::Role role);

/// A channel as one person stands towards it, with their role in its space.
struct ChannelFacts {
  db::ChannelRecord channel;
  std::optional<rules::Role> role;
  rules::ChannelView view;
};

/// The channel and the person's standing; none when the channel does not exist.
std::optional<ChannelFacts> channel_facts(db::Database& db, const std::string& channel_id,
                                          const std::string& user_id);

/// A channel the person may read (role certain), or ends the request with the channel's 404.
ChannelFacts require_readable_channel(db::Database& db, const std::string& channel_id,
                                      const std::string& user_id);

/// Whether the person may become a member of the channel (the one rule of every path that adds
/// someone, `rules::may_become_member`).
bool may_become_member(db::Database& db, const std::string& channel_id, const std::string& user_id);

/// Adds the person to the channel if they may become a member; true when they were added now
/// (false when not allowed or already in it).
bool add_channel_member(db::Database& db, const std::string& channel_id, const std::string& user_id,
                        const std::string& at);

}  // namespace banterly::chat
