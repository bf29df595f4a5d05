/*
 * Registers the routes for spaces themselves: listing and creating spaces, joining by invite code
 * or emailed token, member and profile listings, rename, icon and colour, leaving and deleting,
 * invite codes and email invitations, and member roles and removal. Handlers read body fields,
 * then inside call.read or call.write resolve the caller's space role, check a rules:: predicate
 * with require, change rows, and report through structure_changed or membership_removed.
 * create_invitation is also used by the hub routes for guest invites. It revokes any pending
 * invite to the same address and hub, stores only the SHA-256 hash of the token, and writes the
 * message to the outbox.
 */
#include <cstdint>

#include "backend/util/crypto.hpp"
#include "backend/util/outbox.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"
#include "chat/rules/invite_code.hpp"
#include "chat/rules/message_rules.hpp"
#include "chat/rules/names.hpp"
#include "chat/rules/picture_rules.hpp"
#include "chat/rules/space_rules.hpp"
#include "chat/rules/text.hpp"
#include "chat/service/access.hpp"
#include "chat/service/body.hpp"
#include "chat/service/records.hpp"
#include "chat/service/refusal.hpp"
#include "chat/spaces/calls.hpp"
#include "chat/spaces/membership.hpp"

namespace banterly::chat {

using nlohmann::json;
using rules::Role;
using rules::Subject;

namespace {

// The palette entry the UI's colourForName gives the name, so a new space starts in the colour
// its initials would have.
std::string colour_for_name(std::string_view name) {
  // Unsigned arithmetic, so overflow wraps modulo 2^32 instead of failing.
  std::uint32_t h = 0;
  for (char32_t c : rules::decode_utf8(name)) {
    // For code points above 0xFFFF, the value of their high surrogate is used. For example, "ab"
    // gives 97 * 31 + 98 = 3105.
    std::uint32_t unit = c > 0xFFFF ? 0xD800 + ((c - 0x10000) >> 10) : c;
    h = h * 31 + unit;
  }
  // The hash modulo the palette size picks the entry, so equal names always get the same colour.
  return std::string(rules::kSpaceColors[h % rules::kSpaceColors.size()]);
}

// A fresh invite code that no space has.
std::string unused_invite_code(db::Database& db) {
  // Draws codes until one matches no space, at one lookup per try.
  for (;;) {
    auto code = rules::make_invite_code();
    auto s = db.prepare("SELECT 1 FROM space WHERE invite_code = ?1");
    s.bind_all({code});
    if (!s.step()) return code;
  }
}

json space_answer(db::Database& db, Call& call, const std::string& space_id) {
  // space_json is dereferenced, so the space must exist.
  return {{"space", *space_json(db, call.services(), space_id)}};
}

Role member_role(db::Database& db, const std::string& space_id, const std::string& user_id) {
  auto role = space_role(db, space_id, user_id);
  // Refuses with not found when the person has no role in this space.
  if (!role) refuse(rules::not_found("That person isn't in this space."));
  return *role;
}

// The raw token appears only in this message, percent-encoded into the join link; the database
// keeps only its hash.
void send_invitation(Call& call, const std::string& email, const std::string& space_name,
                     const std::string& token, const std::string& what) {
  write_outbox(call.services().config, email, "You're invited to " + space_name + " on Banterly",
               "You've been invited to " + what +
                   " on Banterly. To join, open Banterly and paste this link under \"Join your "
                   "team\":\n" +
                   call.services().config.base_url() + "/join?invite=" + percent_encode(token) +
                   "\n\nIf you weren't expecting this, ignore this message.\n");
}

}  // namespace

json create_invitation(Call& call, db::Database& db, const std::string& space_id,
                       const std::string& email, const std::string& role,
                       const std::optional<std::string>& hub_id, const std::string& what) {
  // A new invitation to the same address replaces the pending one, whose link stops working.
  const auto now = format_iso(now_ms());
  // coalesce makes a null hub match a null hub. A space-wide invite and a hub guest invite to the
  // same address therefore do not revoke each other.
  db.prepare(
        "UPDATE invite SET revoked_at = ?4 WHERE space_id = ?1 AND email = ?2 "
        "AND coalesce(hub_id, '') = coalesce(?3, '') AND accepted_at IS NULL "
        "AND revoked_at IS NULL")
      .bind_all({space_id, email, db::opt(hub_id), now})
      .run();
  // The token is hashed before it is stored, and the lookup on accept hashes the incoming token
  // the same way.
  auto token = rules::make_invite_token();
  auto id = random_uuid();
  db.prepare(
        "INSERT INTO invite (id, space_id, email, role, token_hash, created_by, created_at, "
        "hub_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind_all({id, space_id, email, role, sha256_hex(token), call.caller(), now, db::opt(hub_id)})
      .run();
  auto space = find_space(db, space_id);
  send_invitation(call, email, space->name, token, what);
  // The answer leaves out the token, so only the mail holds the link.
  return {{"id", id}, {"email", email}, {"role", role}, {"created_at", now}};
}

void register_space_calls(ChatRoutes& routes) {
  routes.get("/spaces", [](Call& call) {
    return call.read([&](db::Database& db) {
      json spaces = json::array();
      // Spaces are ordered by when the caller joined, with name and id breaking ties.
      auto s = db.prepare(
          "SELECT sm.space_id, sm.role FROM space_member sm JOIN space sp ON sp.id = sm.space_id "
          "WHERE sm.user_id = ?1 ORDER BY sm.joined_at, sp.name, sp.id");
      s.bind_all({call.caller()});
      std::vector<std::pair<std::string, std::string>> rows;
      while (s.step()) rows.emplace_back(s.text(0), s.text(1));
      for (const auto& [id, role] : rows) {
        spaces.push_back({{"space", *space_json(db, call.services(), id)}, {"role", role}});
      }
      return json{{"spaces", spaces}};
    });
  });

  routes.post("/spaces", [](Call& call) {
    // The name is checked before the transaction opens.
    auto name = accept(rules::check_space_name(required_text(call.body(), "name")));
    auto answer = call.write([&](db::Database& db) {
      const auto now = format_iso(now_ms());
      auto space_id = random_uuid();
      // The colour comes from the name's hash, and the invite code is one no other space has.
      db.prepare(
            "INSERT INTO space (id, name, color, invite_code, created_by, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
          .bind_all(
              {space_id, name, colour_for_name(name), unused_invite_code(db), call.caller(), now})
          .run();
      // The creator becomes the space's first owner.
      db.prepare(
            "INSERT INTO space_member (space_id, user_id, role, joined_at) "
            "VALUES (?1, ?2, 'owner', ?3)")
          .bind_all({space_id, call.caller(), now})
          .run();
      auto hub_id = random_uuid();
      // Every new space starts with a public "General" hub holding a public "general" channel, and
      // the creator joins that channel.
      db.prepare(
            "INSERT INTO hub (id, space_id, name, visibility, description, created_by, "
            "created_at) VALUES (?1, ?2, 'General', 'public', NULL, ?3, ?4)")
          .bind_all({hub_id, space_id, call.caller(), now})
          .run();
      auto channel_id = random_uuid();
      db.prepare(
            "INSERT INTO channel (id, space_id, hub_id, kind, name, created_by, created_at) "
            "VALUES (?1, ?2, ?3, 'public', 'general', ?4, ?5)")
          .bind_all({channel_id, space_id, hub_id, call.caller(), now})
          .run();
      db.prepare("INSERT INTO channel_member (channel_id, user_id, joined_at) VALUES (?1, ?2, ?3)")
          .bind_all({channel_id, call.caller(), now})
          .run();
      return space_answer(db, call, space_id);
    });
    // Called after call.write has returned, using the new space id taken from the answer.
    call.structure_changed(answer["space"]["id"], {call.caller()});
    return answer;
  });

  routes.post("/spaces/join", [](Call& call) {
    auto code = accept(rules::check_invite_code(required_text(call.body(), "inviteCode")));
    return call.write([&](db::Database& db) {
      auto s = db.prepare("SELECT id FROM space WHERE invite_code = ?1");
      s.bind_all({code});
      if (!s.step()) refuse(rules::unknown_invite_code());
      auto space_id = s.text(0);
      // join_space returns false for someone already in the space; they get the space back with no
      // change and no notification.
      if (join_space(db, space_id, call.caller(), "member")) {
        call.structure_changed(space_id, {call.caller()});
      }
      return space_answer(db, call, space_id);
    });
  });

  routes.post("/invites/accept", [](Call& call) {
    auto token = required_text(call.body(), "token");
    return call.write([&](db::Database& db) {
      auto s = db.prepare(
          "SELECT id, space_id, role, hub_id FROM invite WHERE token_hash = ?1 "
          "AND accepted_at IS NULL AND revoked_at IS NULL");
      // Only pending invites match, so a used or revoked token is refused as unknown.
      s.bind_all({sha256_hex(token)});
      if (!s.step()) refuse(rules::unknown_invite_token());
      auto invite_id = s.text(0), space_id = s.text(1), role = s.text(2);
      auto hub_id = s.opt_text(3);
      bool changed = join_space(db, space_id, call.caller(), role);
      auto current = space_role(db, space_id, call.caller());
      // Hub membership is added only when the person's role after joining is Guest. Someone who
      // was already a member keeps their role and is not put on the hub list.
      if (hub_id && current == Role::Guest && !in_hub(db, *hub_id, call.caller())) {
        // INSERT ... SELECT copies the invite's creator into added_by.
        db.prepare(
              "INSERT INTO hub_member (hub_id, user_id, added_by, added_at) "
              "SELECT ?1, ?2, created_by, ?3 FROM invite WHERE id = ?4")
            .bind_all({*hub_id, call.caller(), format_iso(now_ms()), invite_id})
            .run();
        changed = true;
      }
      // The invite is marked accepted even when nothing else changed, so the token cannot be used
      // again.
      db.prepare("UPDATE invite SET accepted_at = ?2 WHERE id = ?1")
          .bind_all({invite_id, format_iso(now_ms())})
          .run();
      if (changed) call.structure_changed(space_id, {call.caller()});
      return space_answer(db, call, space_id);
    });
  });

  routes.get("/spaces/{spaceId}/members", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.read([&](db::Database& db) {
      require_space_role(db, space_id, call.caller());
      json members = json::array();
      // Members are ordered by join time, with user id breaking ties.
      auto s = db.prepare(
          "SELECT user_id, role FROM space_member WHERE space_id = ?1 ORDER BY joined_at, user_id");
      s.bind_all({space_id});
      std::vector<std::pair<std::string, std::string>> rows;
      while (s.step()) rows.emplace_back(s.text(0), s.text(1));
      for (const auto& [id, role] : rows) {
        members.push_back({{"user", *profile_json(db, call.services(), id)}, {"role", role}});
      }
      return json{{"members", members}};
    });
  });

  routes.post("/spaces/{spaceId}/profiles", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    auto ids = accept(rules::check_profile_ids(
        call.body().contains("userIds") ? call.body()["userIds"] : json(nullptr)));
    return call.read([&](db::Database& db) {
      require_space_role(db, space_id, call.caller());
      json profiles = json::array();
      for (const auto& id : ids) {
        // Only people who share a space with the caller; deleted accounts carry nothing personal
        // and keep their messages' author shown as "Deleted user".
        auto s = db.prepare(R"sql(
          SELECT 1 FROM app_user u WHERE u.id = ?1 AND (u.deleted_at IS NOT NULL OR EXISTS (
            SELECT 1 FROM space_member a JOIN space_member b ON a.space_id = b.space_id
            WHERE a.user_id = ?1 AND b.user_id = ?2)))sql");
        s.bind_all({id, call.caller()});
        // Ids that fail the check are skipped without error, so the answer can be shorter than the
        // request.
        if (!s.step()) continue;
        auto p = *profile_json(db, call.services(), id);
        profiles.push_back(p);
      }
      return json{{"profiles", profiles}};
    });
  });

  routes.post("/spaces/{spaceId}/rename", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    auto name_text = required_text(call.body(), "name");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      // Permission is checked before the new name is validated.
      require(rules::can_rename_space(role));
      auto name = accept(rules::check_space_name(name_text));
      db.prepare("UPDATE space SET name = ?2 WHERE id = ?1").bind_all({space_id, name}).run();
      call.structure_changed(space_id);
      return json{{"ok", true}};
    });
  });

  routes.post(
      "/spaces/{spaceId}/icon",
      [](Call& call) {
        const auto& space_id = call.param("spaceId");
        // dataUrl must be present but may carry no text. In that case file_id stays empty and the
        // icon column is set to NULL.
        if (!call.body().contains("dataUrl")) refuse(rules::bad_request("Send dataUrl."));
        auto data_url = optional_text(call.body(), "dataUrl");
        // This read-only check refuses an unauthorised caller before any picture is decoded or
        // stored.
        call.read([&](db::Database& db) {
          require(rules::can_change_space_icon(require_space_role(db, space_id, call.caller())));
        });
        std::optional<std::string> file_id;
        if (data_url) {
          auto jpeg = accept(rules::decode_jpeg_data_url(*data_url));
          // The file is stored outside any transaction, between the two role checks.
          file_id = call.services().files.put(jpeg, "image/jpeg", "space-icon.jpg").id;
        }
        return call.write([&](db::Database& db) {
          // Checked again: the role may have changed while the picture was stored.
          require(rules::can_change_space_icon(require_space_role(db, space_id, call.caller())));
          db.prepare("UPDATE space SET icon_file_id = ?2 WHERE id = ?1")
              .bind_all({space_id, db::opt(file_id)})
              .run();
          call.structure_changed(space_id);
          return json{{"ok", true}};
        });
      },
      std::size_t{2} * 1024 * 1024);

  routes.post("/spaces/{spaceId}/color", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    auto color_text = required_text(call.body(), "color");
    return call.write([&](db::Database& db) {
      require(rules::can_change_space_color(require_space_role(db, space_id, call.caller())));
      // The colour is validated only after the permission check.
      auto color = accept(rules::check_space_color(color_text));
      db.prepare("UPDATE space SET color = ?2 WHERE id = ?1").bind_all({space_id, color}).run();
      call.structure_changed(space_id);
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/leave", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      // The owner count goes to the rule; for example, 1 when the caller is the only owner.
      require(rules::can_leave_space(role, owner_count(db, space_id)));
      // Removes the caller from the space's hubs and channels as well; their side of direct
      // conversations stays.
      remove_from_space(db, space_id, call.caller());
      call.structure_changed(space_id);
      // The leaver is also told on their own topic, since they no longer hear the space's.
      call.membership_removed(call.caller(), space_id);
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/delete", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.write([&](db::Database& db) {
      require(rules::can_delete_space(require_space_role(db, space_id, call.caller())));
      // Member ids are read while the space row still exists, before it is deleted.
      auto members = space_member_ids(db, space_id);
      db.prepare("DELETE FROM space WHERE id = ?1").bind_all({space_id}).run();
      // The space topic can no longer be joined; everyone hears it on their own topic.
      for (const auto& id : members) call.membership_removed(id, space_id);
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/invite-code/rotate", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.write([&](db::Database& db) {
      require(rules::can_rotate_invite_code(require_space_role(db, space_id, call.caller())));
      // The new code replaces the old one, so the old code no longer finds this space.
      db.prepare("UPDATE space SET invite_code = ?2 WHERE id = ?1")
          .bind_all({space_id, unused_invite_code(db)})
          .run();
      call.structure_changed(space_id);
      return space_answer(db, call, space_id);
    });
  });

  routes.get("/spaces/{spaceId}/invites", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.read([&](db::Database& db) {
      require(rules::can_manage_invites(require_space_role(db, space_id, call.caller())));
      json invites = json::array();
      // Only pending invites are listed; hub_id is null for space-wide ones.
      auto s = db.prepare(
          "SELECT id, email, role, hub_id, created_at FROM invite WHERE space_id = ?1 "
          "AND accepted_at IS NULL AND revoked_at IS NULL ORDER BY created_at, id");
      s.bind_all({space_id});
      while (s.step()) {
        invites.push_back({{"id", s.text(0)},
                           {"email", s.text(1)},
                           {"role", s.text(2)},
                           {"hub_id", s.is_null(3) ? json(nullptr) : json(s.text(3))},
                           {"created_at", s.text(4)}});
      }
      return json{{"invites", invites}};
    });
  });

  routes.post("/spaces/{spaceId}/invites", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    auto email_text = required_text(call.body(), "email");
    auto role_text = required_text(call.body(), "role");
    return call.write([&](db::Database& db) {
      require(rules::can_manage_invites(require_space_role(db, space_id, call.caller())));
      auto email = accept(rules::check_email(email_text));
      // The role text is checked by check_invite_role, and only a role it accepts is stored.
      auto role = accept(rules::check_invite_role(role_text));
      auto s = db.prepare(
          "SELECT 1 FROM space_member sm JOIN app_user u ON u.id = sm.user_id "
          "WHERE sm.space_id = ?1 AND lower(u.email) = lower(?2)");
      s.bind_all({space_id, email});
      if (s.step()) refuse(rules::conflict("They're already in this space."));
      auto space = find_space(db, space_id);
      auto invite =
          create_invitation(call, db, space_id, email, std::string(rules::role_name(role)),
                            std::nullopt, space->name);
      return json{{"invite", invite}};
    });
  });

  routes.post("/invites/{inviteId}/revoke", [](Call& call) {
    const auto& invite_id = call.param("inviteId");
    return call.write([&](db::Database& db) {
      auto s = db.prepare(
          "SELECT space_id, accepted_at IS NULL AND revoked_at IS NULL FROM invite WHERE id = ?1");
      s.bind_all({invite_id});
      if (!s.step()) refuse(rules::not_found("This invite doesn't exist."));
      auto space_id = s.text(0);
      bool pending = s.integer(1) != 0;
      // The space comes from the invite row, not the URL, and permission is checked before
      // revealing whether the invite is still pending.
      require(rules::can_manage_invites(require_space_role(db, space_id, call.caller())));
      if (!pending) refuse(rules::conflict("This invite was already used or revoked."));
      db.prepare("UPDATE invite SET revoked_at = ?2 WHERE id = ?1")
          .bind_all({invite_id, format_iso(now_ms())})
          .run();
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/members/{userId}/role", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& user_id = call.param("userId");
    auto wanted_text = required_text(call.body(), "role");
    return call.write([&](db::Database& db) {
      auto actor = require_space_role(db, space_id, call.caller());
      // The wanted role is validated before the target is looked up.
      auto wanted = accept(rules::check_assignable_role(wanted_text));
      auto current = member_role(db, space_id, user_id);
      auto subject = user_id == call.caller() ? Subject::Self : Subject::Other;
      require(rules::can_change_role(actor, subject, current, wanted));
      db.prepare("UPDATE space_member SET role = ?3 WHERE space_id = ?1 AND user_id = ?2")
          .bind_all({space_id, user_id, std::string(rules::role_name(wanted))})
          .run();
      // Only the person whose role changed is named.
      call.structure_changed(space_id, {user_id});
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/members/{userId}/remove", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& user_id = call.param("userId");
    return call.write([&](db::Database& db) {
      auto actor = require_space_role(db, space_id, call.caller());
      // member_role refuses when the target is not in the space, before the rule runs.
      auto target = member_role(db, space_id, user_id);
      auto subject = user_id == call.caller() ? Subject::Self : Subject::Other;
      require(rules::can_remove_member(actor, subject, target));
      remove_from_space(db, space_id, user_id);
      call.structure_changed(space_id);
      // The removed person hears of it on their own topic, since they are no longer in the space.
      call.membership_removed(user_id, space_id);
      return json{{"ok", true}};
    });
  });
}

}  // namespace banterly::chat
