/*
 * Turns database rows into the JSON objects that the chat API returns for profiles, spaces, hubs
 * and channels. Pictures are given as signed inline file URLs. A deleted user is shown with a
 * fixed name and no email or avatar. channels_of builds the channel list that one person sees: it
 * loads the space's hubs once, joins each channel with that person's membership and position, and
 * drops the channels the channel rules do not let them read. channel_list returns the whole list,
 * and channel_json returns a slice of it narrowed to one channel.
 */
#include "chat/service/records.hpp"

#include <map>

#include "backend/util/text.hpp"
#include "chat/rules/channel_rules.hpp"
#include "chat/service/access.hpp"

namespace banterly::chat {

using nlohmann::json;

namespace {

json text_or_null(const db::Statement& s, int col) {
  // A NULL column becomes JSON null instead of text.
  return s.is_null(col) ? json(nullptr) : json(s.text(col));
}

std::optional<std::string> signed_picture(Services& services,
                                          const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  // Only the url of the signed result is kept.
  return services.files.sign(*id, storage::Disposition::Inline).url;
}

}  // namespace

std::optional<json> profile_json(db::Database& db, Services& services, const std::string& user_id) {
  auto s = db.prepare(
      "SELECT id, full_name, email, avatar_file_id, deleted_at FROM app_user WHERE id = ?1");
  s.bind_all({user_id});
  if (!s.step()) return std::nullopt;
  // Column 4 is deleted_at. Any non-null value hides the stored name, email and avatar and keeps
  // only the id.
  if (!s.is_null(4)) {
    return json{{"id", s.text(0)},
                {"full_name", kDeletedUserName},
                {"email", nullptr},
                {"avatar_url", nullptr}};
  }
  auto avatar = signed_picture(services, s.opt_text(3));
  return json{{"id", s.text(0)},
              {"full_name", text_or_null(s, 1)},
              {"email", s.text(2)},
              {"avatar_url", avatar ? json(*avatar) : json(nullptr)}};
}

std::string share_url(const Config& config, const std::string& invite_code) {
  // The invite code is percent-encoded so it can stand as a query value.
  return config.base_url() + "/join?join=" + percent_encode(invite_code);
}

std::optional<json> space_json(db::Database& db, Services& services, const std::string& space_id) {
  auto s = db.prepare(
      "SELECT id, name, color, icon_file_id, invite_code, storage_bytes FROM space WHERE id = ?1");
  s.bind_all({space_id});
  if (!s.step()) return std::nullopt;
  auto icon = signed_picture(services, s.opt_text(3));
  // A NULL invite code makes both invite_code and share_url null.
  auto code = s.opt_text(4);
  return json{{"id", s.text(0)},
              {"name", s.text(1)},
              {"color", s.text(2)},
              {"icon_url", icon ? json(*icon) : json(nullptr)},
              {"invite_code", code ? json(*code) : json(nullptr)},
              {"share_url", code ? json(share_url(services.config, *code)) : json(nullptr)},
              {"storage_bytes", s.integer(5)}};
}

json hub_json(const db::HubRecord& hub) {
  return {{"id", hub.id},
          {"space_id", hub.space_id},
          {"name", hub.name},
          {"visibility", hub.visibility},
          {"description", hub.description ? json(*hub.description) : json(nullptr)},
          {"created_by", hub.created_by},
          {"created_at", hub.created_at}};
}

namespace {

// The list, optionally narrowed to one channel.
json channels_of(db::Database& db, Services& services, const std::string& space_id,
                 const std::string& user_id, const std::optional<std::string>& only) {
  json out = json::array();
  auto role = space_role(db, space_id, user_id);
  // Someone with no role in the space gets an empty list, not a refusal.
  if (!role) return out;

  std::map<std::string, rules::HubView> hubs;
  auto hs = db.prepare(
      "SELECT id, space_id, name, visibility, description, created_by, "
      "created_at FROM hub WHERE space_id = ?1");
  hs.bind_all({space_id});
  std::vector<db::HubRecord> hub_rows;
  while (hs.step()) {
    hub_rows.push_back(
        {hs.text(0), hs.text(1), hs.text(2), hs.text(3), hs.opt_text(4), hs.text(5), hs.text(6)});
  }
  // Each hub's view is worked out once here and then looked up per channel below, instead of being
  // queried for each channel.
  for (const auto& h : hub_rows) hubs[h.id] = hub_view(db, h, user_id);

  // The LEFT JOINs keep channels the person has not joined. For those, the member columns fall
  // back to not member, not hidden, notify level 'all' and zero counts. A NULL ?3 lists every
  // channel of the space; otherwise only that id is listed. Rows are ordered by creation time,
  // with the id breaking ties.
  auto s = db.prepare(R"sql(
    SELECT c.id, c.hub_id, c.kind, c.name, c.topic, c.created_by, c.created_at, c.last_message_at,
           cm.user_id IS NOT NULL, coalesce(cm.hidden, 0), coalesce(cm.notify_level, 'all'),
           coalesce(cm.unread_count, 0), coalesce(cm.mention_count, 0), p.position
    FROM channel c
    LEFT JOIN channel_member cm ON cm.channel_id = c.id AND cm.user_id = ?2
    LEFT JOIN channel_position p ON p.channel_id = c.id AND p.user_id = ?2
    WHERE c.space_id = ?1 AND (?3 IS NULL OR c.id = ?3)
    ORDER BY c.created_at, c.id)sql");
  s.bind_all({space_id, user_id, db::opt(only)});
  while (s.step()) {
    rules::ChannelView view;
    view.kind = rules::parse_channel_kind(s.text(2));
    view.membership = s.integer(8) ? rules::Membership::Member : rules::Membership::NotMember;
    auto hub_id = s.opt_text(1);
    if (hub_id) {
      auto it = hubs.find(*hub_id);
      // A hub id that is not among this space's hubs leaves view.hub unset.
      if (it != hubs.end()) view.hub = it->second;
    }
    // Channels the rule does not let the person read are skipped silently instead of being
    // refused.
    if (!rules::can_read_channel(role, view)) continue;
    json c = {{"id", s.text(0)},
              {"space_id", space_id},
              {"hub_id", hub_id ? json(*hub_id) : json(nullptr)},
              {"kind", s.text(2)},
              {"name", text_or_null(s, 3)},
              {"topic", text_or_null(s, 4)},
              {"created_by", s.text(5)},
              {"created_at", s.text(6)},
              {"last_message_at", text_or_null(s, 7)},
              {"is_member", s.integer(8) != 0},
              {"hidden", s.integer(9) != 0},
              {"notify_level", s.text(10)},
              {"unread_count", s.integer(11)},
              {"mention_count", s.integer(12)},
              {"sort_position", s.is_null(13) ? json(nullptr) : json(s.integer(13))}};
    // For a direct channel, the other party is the earliest-joined member who is not the viewer.
    // When there is no such member, all four dm_ fields are null. A deleted other user shows the
    // deleted-user name with a null email and avatar.
    if (view.kind == rules::ChannelKind::Direct) {
      auto other = db.prepare(
          "SELECT user_id FROM channel_member WHERE channel_id = ?1 AND user_id <> ?2 "
          "ORDER BY joined_at LIMIT 1");
      other.bind_all({s.text(0), user_id});
      std::optional<json> profile;
      if (other.step()) profile = profile_json(db, services, other.text(0));
      c["dm_user_id"] = profile ? (*profile)["id"] : json(nullptr);
      c["dm_user_name"] = profile ? (*profile)["full_name"] : json(nullptr);
      c["dm_user_email"] = profile ? (*profile)["email"] : json(nullptr);
      c["dm_user_avatar_url"] = profile ? (*profile)["avatar_url"] : json(nullptr);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

json channel_list(db::Database& db, Services& services, const std::string& space_id,
                  const std::string& user_id) {
  return channels_of(db, services, space_id, user_id, std::nullopt);
}

std::optional<json> channel_json(db::Database& db, Services& services,
                                 const std::string& channel_id, const std::string& user_id) {
  auto channel = find_channel(db, channel_id);
  if (!channel) return std::nullopt;
  // The channel's space is looked up first, so the list code narrowed to this one id decides
  // whether the person may see it.
  auto list = channels_of(db, services, channel->space_id, user_id, channel_id);
  // The list is empty when the channel exists but the person may not read it, so that case looks
  // the same as a missing channel.
  if (list.empty()) return std::nullopt;
  return list[0];
}

std::vector<std::string> space_member_ids(db::Database& db, const std::string& space_id) {
  std::vector<std::string> ids;
  // Members are listed by join time, earliest first.
  auto s = db.prepare("SELECT user_id FROM space_member WHERE space_id = ?1 ORDER BY joined_at");
  s.bind_all({space_id});
  while (s.step()) ids.push_back(s.text(0));
  return ids;
}

}  // namespace banterly::chat
