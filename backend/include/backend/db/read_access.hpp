#pragma once

#include <string>
#include <string_view>

namespace banterly::db {

// Who may read a channel, written once in SQL for every query that decides reading, notifying
// or delivering (table reads, search, topic joins, inbox, notifications, activity, digests).
// chat::rules::can_read_channel says the same for the chat calls; the access tests hold the two
// together in every standing. A person of the space reads a channel only when they see its hub
// (guests: only hubs they were added to; others: public hubs and the private hubs they were
// added to; a channel without a hub: non-guests), and private channels only as their members.
// Direct conversations are read by their two members.

/// The condition "the person may read channel `c`", over `c` (the channel), `sm` (the person's
/// space_member row of c's space, inner-joined) and `h` (c's hub, left-joined). `user` is an SQL
/// expression for the person's id.
inline std::string may_read_channel_sql(std::string_view user) {
  const std::string u(user);
  return "CASE WHEN c.kind = 'dm' THEN "
         "EXISTS (SELECT 1 FROM channel_member cm WHERE cm.channel_id = c.id AND cm.user_id = " +
         u +
         ") ELSE (CASE WHEN h.id IS NULL THEN sm.role <> 'guest' "
         "ELSE (h.visibility = 'public' AND sm.role <> 'guest') "
         "OR EXISTS (SELECT 1 FROM hub_member hm WHERE hm.hub_id = h.id AND hm.user_id = " +
         u +
         ") END) AND (c.kind = 'public' OR EXISTS (SELECT 1 FROM channel_member cm "
         "WHERE cm.channel_id = c.id AND cm.user_id = " +
         u + ")) END";
}

/// The ids of the channels person ?1 may read, for `channel_id IN (...)`.
inline std::string readable_channels_sql() {
  return "SELECT c.id FROM channel c "
         "JOIN space_member sm ON sm.space_id = c.space_id AND sm.user_id = ?1 "
         "LEFT JOIN hub h ON h.id = c.hub_id WHERE " +
         may_read_channel_sql("?1");
}

/// The condition "person ?1 may read the channel whose id is `channel`", for a `channel` that
/// does not change from row to row (a parameter): evaluated once per statement.
inline std::string may_read_channel_id_sql(std::string_view channel) {
  return "EXISTS (SELECT 1 FROM channel c "
         "JOIN space_member sm ON sm.space_id = c.space_id AND sm.user_id = ?1 "
         "LEFT JOIN hub h ON h.id = c.hub_id WHERE c.id = " +
         std::string(channel) + " AND " + may_read_channel_sql("?1") + ")";
}

/// The ids of the people who may read channel ?1.
inline std::string channel_readers_sql() {
  return "SELECT sm.user_id FROM channel c JOIN space_member sm ON sm.space_id = c.space_id "
         "LEFT JOIN hub h ON h.id = c.hub_id WHERE c.id = ?1 AND " +
         may_read_channel_sql("sm.user_id");
}

}  // namespace banterly::db
