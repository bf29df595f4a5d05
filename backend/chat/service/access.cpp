/*
 * Looks up one person's standing toward spaces, hubs and channels in the given database and hands
 * it to the rule functions that decide access. The find_ and in_ lookups return nothing or false
 * when no row matches. The require_ functions instead end the request through `require` or
 * `refuse` when a rule says no. channel_facts gathers the channel row, the space role, channel
 * membership and the hub's view, and require_readable_channel, may_become_member and
 * add_channel_member all build on it.
 */
#include "chat/service/access.hpp"

#include "chat/rules/space_rules.hpp"
#include "chat/service/refusal.hpp"

namespace banterly::chat {

using rules::Membership;

std::optional<rules::Role> space_role(db::Database& db, const std::string& space_id,
                                      const std::string& user_id) {
  auto s = db.prepare("SELECT role FROM space_member WHERE space_id = ?1 AND user_id = ?2");
  s.bind_all({space_id, user_id});
  // No row means the person is not in the space or the space is gone, and callers read that as no
  // role.
  if (!s.step()) return std::nullopt;
  return rules::parse_role(s.text(0));
}

rules::Role require_space_role(db::Database& db, const std::string& space_id,
                               const std::string& user_id) {
  auto role = space_role(db, space_id, user_id);
  // The dereference below relies on check_space_access refusing when role is empty.
  require(rules::check_space_access(role));
  return *role;
}

std::optional<db::SpaceRecord> find_space(db::Database& db, const std::string& space_id) {
  auto s = db.prepare(
      "SELECT id, name, color, invite_code, created_by, created_at FROM space WHERE id = ?1");
  s.bind_all({space_id});
  if (!s.step()) return std::nullopt;
  // invite_code is read as optional because the column may be NULL.
  return db::SpaceRecord{s.text(0), s.text(1), s.text(2), s.opt_text(3), s.text(4), s.text(5)};
}

std::optional<db::HubRecord> find_hub(db::Database& db, const std::string& hub_id) {
  auto s = db.prepare(
      "SELECT id, space_id, name, visibility, description, created_by, created_at FROM hub "
      "WHERE id = ?1");
  s.bind_all({hub_id});
  if (!s.step()) return std::nullopt;
  return db::HubRecord{s.text(0),     s.text(1), s.text(2), s.text(3),
                       s.opt_text(4), s.text(5), s.text(6)};
}

std::optional<db::ChannelRecord> find_channel(db::Database& db, const std::string& channel_id) {
  auto s = db.prepare(
      "SELECT id, space_id, hub_id, kind, name, topic, dm_key, created_by, created_at "
      "FROM channel WHERE id = ?1");
  s.bind_all({channel_id});
  if (!s.step()) return std::nullopt;
  return db::ChannelRecord{s.text(0),     s.text(1),     s.opt_text(2), s.text(3), s.opt_text(4),
                           s.opt_text(5), s.opt_text(6), s.text(7),     s.text(8)};
}

bool in_hub(db::Database& db, const std::string& hub_id, const std::string& user_id) {
  auto s = db.prepare("SELECT 1 FROM hub_member WHERE hub_id = ?1 AND user_id = ?2");
  s.bind_all({hub_id, user_id});
  // True as soon as one matching row exists; the selected value itself is never read.
  return s.step();
}

bool in_channel(db::Database& db, const std::string& channel_id, const std::string& user_id) {
  auto s = db.prepare("SELECT 1 FROM channel_member WHERE channel_id = ?1 AND user_id = ?2");
  s.bind_all({channel_id, user_id});
  return s.step();
}

rules::HubView hub_view(db::Database& db, const db::HubRecord& hub, const std::string& user_id) {
  // A visibility text that parse_visibility does not accept is treated as Private.
  return {rules::parse_visibility(hub.visibility).value_or(rules::Visibility::Private),
          in_hub(db, hub.id, user_id) ? Membership::Member : Membership::NotMember};
}

HubFacts require_visible_hub(db::Database& db, const std::string& space_id,
                             const std::string& hub_id, const std::string& user_id,
                             rules::Role role) {
  auto hub = find_hub(db, hub_id);
  // A hub that belongs to another space gets the same 404 as a hub that does not exist.
  if (!hub || hub->space_id != space_id) refuse(rules::not_found("This hub isn't available."));
  auto view = hub_view(db, *hub, user_id);
  require(rules::check_hub_access(role, view));
  return {std::move(*hub), view};
}

std::optional<ChannelFacts> channel_facts(db::Database& db, const std::string& channel_id,
                                          const std::string& user_id) {
  auto channel = find_channel(db, channel_id);
  if (!channel) return std::nullopt;
  // The view starts empty; kind, membership and the hub view are filled in below. A hub id whose
  // hub row is missing leaves view.hub unset.
  ChannelFacts facts{*channel, space_role(db, channel->space_id, user_id), {}};
  facts.view.kind = rules::parse_channel_kind(channel->kind);
  facts.view.membership =
      in_channel(db, channel_id, user_id) ? Membership::Member : Membership::NotMember;
  if (channel->hub_id) {
    if (auto hub = find_hub(db, *channel->hub_id)) facts.view.hub = hub_view(db, *hub, user_id);
  }
  return facts;
}

ChannelFacts require_readable_channel(db::Database& db, const std::string& channel_id,
                                      const std::string& user_id) {
  auto facts = channel_facts(db, channel_id, user_id);
  // A missing channel is passed to check_channel_access with no role and an empty view, so it gets
  // the same refusal as an unreadable channel. The dereference of facts below relies on that call
  // refusing.
  if (!facts) require(rules::check_channel_access(std::nullopt, {}));
  require(rules::check_channel_access(facts->role, facts->view));
  return std::move(*facts);
}

bool may_become_member(db::Database& db, const std::string& channel_id,
                       const std::string& user_id) {
  auto facts = channel_facts(db, channel_id, user_id);
  return facts && rules::may_become_member(facts->role, facts->view.kind, facts->view.hub);
}

bool add_channel_member(db::Database& db, const std::string& channel_id, const std::string& user_id,
                        const std::string& at) {
  // The membership rule is checked before anything is written.
  if (!may_become_member(db, channel_id, user_id)) return false;
  db.prepare(
        "INSERT INTO channel_member (channel_id, user_id, joined_at) "
        "VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING")
      .bind_all({channel_id, user_id, at})
      .run();
  // ON CONFLICT DO NOTHING turns a repeated add into zero changed rows, so only a newly inserted
  // row gives 1 here.
  return db.changes() == 1;
}

}  // namespace banterly::chat
