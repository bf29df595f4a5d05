/*
 * Carries out the space membership changes that several routes share: joining with a landing
 * channel, removing a person's rows from every table of the space, and counting owners.
 */
#include "chat/spaces/membership.hpp"

#include <optional>

#include "backend/util/time.hpp"
#include "chat/service/access.hpp"

namespace banterly::chat {

bool join_space(db::Database& db, const std::string& space_id, const std::string& user_id,
                const std::string& role) {
  const auto now = format_iso(now_ms());
  db.prepare(
        "INSERT INTO space_member (space_id, user_id, role, joined_at) "
        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING")
      .bind_all({space_id, user_id, role, now})
      .run();
  // ON CONFLICT DO NOTHING leaves changes() at 0 for someone already in the space. Their role and
  // channels then stay untouched, and false is returned.
  if (db.changes() == 0) return false;
  // The first public channel of a public hub, for whoever may become its member.
  std::optional<std::string> first;
  {
    // Picks the oldest public channel inside a public hub, with id breaking ties. When the space
    // has none, nobody is added to any channel.
    auto s = db.prepare(R"sql(
      SELECT c.id FROM channel c JOIN hub h ON h.id = c.hub_id
      WHERE c.space_id = ?1 AND c.kind = 'public' AND h.visibility = 'public'
      ORDER BY c.created_at, c.id LIMIT 1)sql");
    s.bind_all({space_id});
    if (s.step()) first = s.text(0);
  }
  if (first) add_channel_member(db, *first, user_id, now);
  return true;
}

void remove_from_space(db::Database& db, const std::string& space_id, const std::string& user_id) {
  db.prepare("DELETE FROM space_member WHERE space_id = ?1 AND user_id = ?2")
      .bind_all({space_id, user_id})
      .run();
  db.prepare(
        "DELETE FROM hub_member WHERE user_id = ?2 AND hub_id IN "
        "(SELECT id FROM hub WHERE space_id = ?1)")
      .bind_all({space_id, user_id})
      .run();
  // Direct-conversation channels are skipped here, unlike the channel_position rows below, which
  // are removed for every channel of the space.
  db.prepare(
        "DELETE FROM channel_member WHERE user_id = ?2 AND channel_id IN "
        "(SELECT id FROM channel WHERE space_id = ?1 AND kind <> 'dm')")
      .bind_all({space_id, user_id})
      .run();
  db.prepare(
        "DELETE FROM channel_position WHERE user_id = ?2 AND channel_id IN "
        "(SELECT id FROM channel WHERE space_id = ?1)")
      .bind_all({space_id, user_id})
      .run();
}

int owner_count(db::Database& db, const std::string& space_id) {
  auto s = db.prepare("SELECT count(*) FROM space_member WHERE space_id = ?1 AND role = 'owner'");
  s.bind_all({space_id});
  s.step();
  // count(*) always yields one row, so an empty space gives 0.
  return static_cast<int>(s.integer(0));
}

}  // namespace banterly::chat
