/*
 * Registers the routes for the caller's own account: reading and changing notification
 * preferences, uploading a profile picture, and deleting the account. Each handler checks its body
 * before opening a read or write, so bad input is refused before any transaction starts. Writes
 * report space changes through the call so that other clients reload. spaces_of serves both the
 * picture upload, which makes every space of the caller reload, and deletion, which checks that
 * every space may be left before the caller is removed from any of them.
 */
#include "backend/util/crypto.hpp"
#include "backend/util/time.hpp"
#include "chat/rules/picture_rules.hpp"
#include "chat/rules/space_rules.hpp"
#include "chat/service/access.hpp"
#include "chat/service/body.hpp"
#include "chat/service/records.hpp"
#include "chat/service/refusal.hpp"
#include "chat/spaces/calls.hpp"
#include "chat/spaces/membership.hpp"

namespace banterly::chat {

using nlohmann::json;

namespace {

// Lists every space the user belongs to, with their role; it dereferences parse_role's result, so
// each stored role must be one parse_role accepts.
std::vector<std::pair<std::string, rules::Role>> spaces_of(db::Database& db,
                                                           const std::string& user_id) {
  std::vector<std::pair<std::string, rules::Role>> out;
  auto s = db.prepare("SELECT space_id, role FROM space_member WHERE user_id = ?1");
  s.bind_all({user_id});
  while (s.step()) out.emplace_back(s.text(0), *rules::parse_role(s.text(1)));
  return out;
}

}  // namespace

void register_account_calls(ChatRoutes& routes) {
  routes.get("/me/notification-preferences", [](Call& call) {
    return call.read([&](db::Database& db) {
      auto s =
          db.prepare("SELECT email_dms, email_mentions, digest FROM preference WHERE user_id = ?1");
      s.bind_all({call.caller()});
      // These are the answers when the caller has no preference row: both kinds of e-mail on and a
      // daily digest.
      json prefs = {{"email_dms", true}, {"email_mentions", true}, {"digest", "daily"}};
      if (s.step()) {
        prefs = {{"email_dms", s.integer(0) != 0},
                 {"email_mentions", s.integer(1) != 0},
                 {"digest", s.text(2)}};
      }
      return json{{"preferences", prefs}};
    });
  });

  routes.post("/me/notification-preferences", [](Call& call) {
    const auto& body = call.body();
    auto dms = optional_bool(body, "email_dms");
    auto mentions = optional_bool(body, "email_mentions");
    auto digest = optional_text(body, "digest");
    // Exactly one setting is changed per request: sending email_dms with digest sums to 2 and is
    // refused, and an empty body sums to 0 and is refused too.
    if (int(dms.has_value()) + int(mentions.has_value()) + int(digest.has_value()) != 1) {
      refuse(rules::bad_request("Send one of email_dms, email_mentions or digest."));
    }
    if (digest && *digest != "daily" && *digest != "off") {
      refuse(rules::bad_request("Choose daily or off."));
    }
    return call.write([&](db::Database& db) {
      // This creates the row with its column defaults first, so the single-column UPDATE below
      // always finds a row; ON CONFLICT leaves an existing row as it is.
      db.prepare("INSERT INTO preference (user_id) VALUES (?1) ON CONFLICT DO NOTHING")
          .bind_all({call.caller()})
          .run();
      if (dms) {
        db.prepare("UPDATE preference SET email_dms = ?2 WHERE user_id = ?1")
            .bind_all({call.caller(), std::int64_t{*dms ? 1 : 0}})
            .run();
      } else if (mentions) {
        db.prepare("UPDATE preference SET email_mentions = ?2 WHERE user_id = ?1")
            .bind_all({call.caller(), std::int64_t{*mentions ? 1 : 0}})
            .run();
      } else {
        db.prepare("UPDATE preference SET digest = ?2 WHERE user_id = ?1")
            .bind_all({call.caller(), *digest})
            .run();
      }
      return json{{"ok", true}};
    });
  });

  routes.post(
      "/profile/avatar",
      [](Call& call) {
        // The JPEG is decoded and stored before the write opens; the last argument of this route
        // lets the body reach 2 MiB (2 * 1024 * 1024 bytes) to hold the data URL.
        auto jpeg = accept(rules::decode_jpeg_data_url(required_text(call.body(), "dataUrl")));
        auto file = call.services().files.put(jpeg, "image/jpeg", "avatar.jpg");
        return call.write([&](db::Database& db) {
          db.prepare("UPDATE app_user SET avatar_file_id = ?2, updated_at = ?3 WHERE id = ?1")
              .bind_all({call.caller(), file.id, format_iso(now_ms())})
              .run();
          // Member lists carry the picture: every space of the caller reloads.
          for (const auto& [space_id, role] : spaces_of(db, call.caller())) {
            call.structure_changed(space_id);
          }
          return json{{"ok", true}};
        });
      },
      std::size_t{2} * 1024 * 1024);

  routes.post("/account/delete", [](Call& call) {
    return call.write([&](db::Database& db) {
      auto spaces = spaces_of(db, call.caller());
      // Every space is checked before any is left, so a refusal for one space ends the request
      // with no membership removed and the write rolled back.
      for (const auto& [space_id, role] : spaces) {
        require(rules::can_leave_space(role, owner_count(db, space_id)));
      }
      for (const auto& [space_id, role] : spaces) {
        remove_from_space(db, space_id, call.caller());
        call.structure_changed(space_id);
        call.membership_removed(call.caller(), space_id);
      }
      // The row stays for the messages' sake; nothing that identifies the person does. The
      // address is freed so that it can sign up again.
      const auto now = format_iso(now_ms());
      // The address becomes deleted-<id>@deleted.invalid, which is unique per user and lies in the
      // reserved .invalid domain, so the old address is free again while the column stays filled.
      db.prepare(
            "UPDATE app_user SET email = ?2, password_hash = NULL, full_name = NULL, "
            "avatar_url = NULL, avatar_file_id = NULL, user_metadata = '{}', provider = 'deleted', "
            "deleted_at = ?3, updated_at = ?3 WHERE id = ?1")
          .bind_all({call.caller(), "deleted-" + call.caller() + "@deleted.invalid", now})
          .run();
      db.prepare("DELETE FROM preference WHERE user_id = ?1").bind_all({call.caller()}).run();
      db.prepare("DELETE FROM hub_member WHERE user_id = ?1").bind_all({call.caller()}).run();
      db.prepare("DELETE FROM channel_position WHERE user_id = ?1").bind_all({call.caller()}).run();
      // Open sessions are ended and every refresh token of the caller's sessions is revoked, so no
      // existing login can be refreshed.
      db.prepare("UPDATE auth_session SET ended_at = ?2 WHERE user_id = ?1 AND ended_at IS NULL")
          .bind_all({call.caller(), now})
          .run();
      db.prepare(
            "UPDATE refresh_token SET revoked = 1 WHERE session_id IN "
            "(SELECT id FROM auth_session WHERE user_id = ?1)")
          .bind_all({call.caller()})
          .run();
      return json{{"ok", true}};
    });
  });
}

}  // namespace banterly::chat
