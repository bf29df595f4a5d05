/*
 * Registers the routes that list, create, update and delete the hubs of a space, list and change a
 * hub's member list, and invite a guest by email to a single hub. Each handler first resolves the
 * caller's role in the space with require_space_role. All routes except listing and creation then
 * load the hub through require_visible_hub, so a hub the caller cannot see is refused before any
 * rule runs. Permission decisions go to rules:: predicates fed with that role, whether the caller
 * created the hub, and per-call facts. Writes end with call.structure_changed, sometimes naming
 * the people whose view changed.
 */
#include "backend/util/crypto.hpp"
#include "backend/util/time.hpp"
#include "chat/rules/hub_rules.hpp"
#include "chat/rules/names.hpp"
#include "chat/service/access.hpp"
#include "chat/service/body.hpp"
#include "chat/service/records.hpp"
#include "chat/service/refusal.hpp"
#include "chat/spaces/calls.hpp"

namespace banterly::chat {

using nlohmann::json;
using rules::Authorship;
using rules::Role;

namespace {

// The name, visibility and description of a hub form, checked.
struct HubFields {
  std::string name;
  rules::Visibility visibility;
  std::optional<std::string> description;
};

// Reads and checks the form. A bad name or description refuses through accept, and an unknown
// visibility refuses with a bad request, so a returned HubFields is always fully checked.
HubFields hub_fields(Call& call) {
  const auto& body = call.body();
  auto name = accept(rules::check_hub_name(required_text(body, "name")));
  auto visibility = rules::parse_visibility(required_text(body, "visibility"));
  // refuse must end the handler here, because the return statement below dereferences visibility.
  if (!visibility) refuse(rules::bad_request("Choose public or private."));
  // An absent description is checked as the empty string, so a missing field and a blank one go
  // through the same rule.
  auto description =
      accept(rules::check_hub_description(optional_text(body, "description").value_or("")));
  return {std::move(name), *visibility, std::move(description)};
}

// Compares the stored creator id with the user id; the permission rules take this alongside the
// space role.
Authorship authorship(const db::HubRecord& hub, const std::string& user_id) {
  return hub.created_by == user_id ? Authorship::Creator : Authorship::NotCreator;
}

}  // namespace

void register_hub_calls(ChatRoutes& routes) {
  routes.get("/spaces/{spaceId}/hubs", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.read([&](db::Database& db) {
      // The role is kept because every row below is checked against it.
      auto role = require_space_role(db, space_id, call.caller());
      // Ties in created_at are broken by name and then id, so the order stays the same between
      // calls.
      auto s = db.prepare(
          "SELECT id, space_id, name, visibility, description, created_by, created_at FROM hub "
          "WHERE space_id = ?1 ORDER BY created_at, name, id");
      s.bind_all({space_id});
      // Rows are collected before hub_view runs for each one. hub_view takes the database, so the
      // listing statement is finished stepping first.
      std::vector<db::HubRecord> rows;
      while (s.step()) {
        rows.push_back(
            {s.text(0), s.text(1), s.text(2), s.text(3), s.opt_text(4), s.text(5), s.text(6)});
      }
      json hubs = json::array();
      for (const auto& hub : rows) {
        // A hub for which can_see_hub is false is left out of the list rather than refusing the
        // whole request.
        if (rules::can_see_hub(role, hub_view(db, hub, call.caller()))) {
          hubs.push_back(hub_json(hub));
        }
      }
      return json{{"hubs", hubs}};
    });
  });

  routes.post("/spaces/{spaceId}/hubs", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.write([&](db::Database& db) {
      // Permission is checked before the body is read, so a caller without the right is refused
      // for that reason even when the form is invalid.
      require(rules::can_create_hub(require_space_role(db, space_id, call.caller())));
      auto fields = hub_fields(call);
      // Visibility is stored as its name text, and created_at as an ISO string of the current
      // time.
      db::HubRecord hub{random_uuid(),       space_id,
                        fields.name,         std::string(rules::visibility_name(fields.visibility)),
                        fields.description,  call.caller(),
                        format_iso(now_ms())};
      db.prepare(
            "INSERT INTO hub (id, space_id, name, visibility, description, created_by, "
            "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
          .bind_all({hub.id, hub.space_id, hub.name, hub.visibility, db::opt(hub.description),
                     hub.created_by, hub.created_at})
          .run();
      if (fields.visibility == rules::Visibility::Private) {
        // The creator is on a private hub's list, so that it stays visible to them.
        db.prepare(
              "INSERT INTO hub_member (hub_id, user_id, added_by, added_at) "
              "VALUES (?1, ?2, ?2, ?3)")
            .bind_all({hub.id, call.caller(), hub.created_at})
            .run();
      }
      call.structure_changed(space_id);
      return json{{"hub", hub_json(hub)}};
    });
  });

  routes.post("/spaces/{spaceId}/hubs/{hubId}/update", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& hub_id = call.param("hubId");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      // facts carries the hub's stored record and its view; both are used below.
      auto facts = require_visible_hub(db, space_id, hub_id, call.caller(), role);
      require(rules::can_update_hub(role, authorship(facts.hub, call.caller())));
      auto fields = hub_fields(call);
      auto visibility = std::string(rules::visibility_name(fields.visibility));
      // Only name, visibility and description change; id, space, creator and creation time stay as
      // stored.
      db.prepare("UPDATE hub SET name = ?2, visibility = ?3, description = ?4 WHERE id = ?1")
          .bind_all({hub_id, fields.name, visibility, db::opt(fields.description)})
          .run();
      // A new visibility changes who reads the hub's channels: everyone rejoins their topics.
      if (visibility != facts.hub.visibility) {
        // The stored and new visibility names are compared as text. For example, "public" changing
        // to "private" notifies every member of the space.
        call.structure_changed(space_id, space_member_ids(db, space_id));
      } else {
        call.structure_changed(space_id);
      }
      // The hub is read back from the database, so the answer shows the stored row, including its
      // original created_at.
      return json{{"hub", hub_json(*find_hub(db, hub_id))}};
    });
  });

  routes.post("/spaces/{spaceId}/hubs/{hubId}/delete", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& hub_id = call.param("hubId");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      auto facts = require_visible_hub(db, space_id, hub_id, call.caller(), role);
      // count(*) always yields exactly one row, so step is not checked.
      auto count = db.prepare("SELECT count(*) FROM channel WHERE hub_id = ?1");
      count.bind_all({hub_id});
      count.step();
      // The channel count goes to the rule; a hub with 3 channels passes 3.
      require(rules::can_delete_hub(role, authorship(facts.hub, call.caller()),
                                    static_cast<int>(count.integer(0))));
      db.prepare("DELETE FROM hub WHERE id = ?1").bind_all({hub_id}).run();
      call.structure_changed(space_id);
      return json{{"ok", true}};
    });
  });

  routes.get("/spaces/{spaceId}/hubs/{hubId}/members", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& hub_id = call.param("hubId");
    return call.read([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      require_visible_hub(db, space_id, hub_id, call.caller(), role);
      // The join keeps only people still in this space and supplies their space role. Rows are
      // ordered by when each person was added, with user id breaking ties.
      auto s = db.prepare(
          "SELECT hm.user_id, sm.role FROM hub_member hm JOIN space_member sm "
          "ON sm.user_id = hm.user_id AND sm.space_id = ?2 WHERE hm.hub_id = ?1 "
          "ORDER BY hm.added_at, hm.user_id");
      s.bind_all({hub_id, space_id});
      std::vector<std::pair<std::string, std::string>> rows;
      while (s.step()) rows.emplace_back(s.text(0), s.text(1));
      json members = json::array();
      for (const auto& [id, member_role] : rows) {
        // profile_json is dereferenced, so every listed id must have a profile.
        members.push_back(
            {{"user", *profile_json(db, call.services(), id)}, {"role", member_role}});
      }
      return json{{"members", members}};
    });
  });

  routes.post("/spaces/{spaceId}/hubs/{hubId}/members", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& hub_id = call.param("hubId");
    // userId is read before the transaction, so a body without it is refused before the database
    // is touched.
    auto user_id = required_id(call.body(), "userId");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      auto facts = require_visible_hub(db, space_id, hub_id, call.caller(), role);
      auto target = space_role(db, space_id, user_id);
      // The target must be in the space before any hub rule runs.
      if (!target) refuse(rules::not_found("That person isn't in this space."));
      // Whether they are already on the list goes to the rule, which decides whether a duplicate
      // add is refused.
      auto membership =
          in_hub(db, hub_id, user_id) ? rules::Membership::Member : rules::Membership::NotMember;
      require(rules::can_add_hub_member(role, authorship(facts.hub, call.caller()),
                                        facts.view.visibility, *target, membership));
      db.prepare(
            "INSERT INTO hub_member (hub_id, user_id, added_by, added_at) "
            "VALUES (?1, ?2, ?3, ?4)")
          .bind_all({hub_id, user_id, call.caller(), format_iso(now_ms())})
          .run();
      // Only the added person is named, because only their access changed.
      call.structure_changed(space_id, {user_id});
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/hubs/{hubId}/members/{userId}/remove", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& hub_id = call.param("hubId");
    const auto& user_id = call.param("userId");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      auto facts = require_visible_hub(db, space_id, hub_id, call.caller(), role);
      // Self covers someone removing themselves from the hub.
      auto subject = user_id == call.caller() ? rules::Subject::Self : rules::Subject::Other;
      require(rules::can_remove_hub_member(role, authorship(facts.hub, call.caller()), subject));
      // Membership is checked after permission, so a caller without the right learns nothing about
      // who is on the list.
      if (!in_hub(db, hub_id, user_id)) refuse(rules::not_found("They're not in this hub."));
      db.prepare("DELETE FROM hub_member WHERE hub_id = ?1 AND user_id = ?2")
          .bind_all({hub_id, user_id})
          .run();
      call.structure_changed(space_id, {user_id});
      return json{{"ok", true}};
    });
  });

  routes.post("/spaces/{spaceId}/hubs/{hubId}/guests", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& hub_id = call.param("hubId");
    auto email_text = required_text(call.body(), "email");
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      auto facts = require_visible_hub(db, space_id, hub_id, call.caller(), role);
      require(rules::can_invite_hub_guest(role, authorship(facts.hub, call.caller())));
      auto email = accept(rules::check_email(email_text));
      auto s = db.prepare(
          "SELECT u.id, sm.role FROM app_user u JOIN space_member sm ON sm.user_id = u.id "
          "AND sm.space_id = ?1 WHERE lower(u.email) = lower(?2)");
      s.bind_all({space_id, email});
      if (s.step()) {
        // Someone already in the space is added to the hub from the list, not invited.
        refuse(rules::conflict("They're already in this space. Add them from the list instead."));
      }
      // Creates a "guest" invite tied to this hub. The description reads like "the hub Design of
      // Acme".
      auto invite =
          create_invitation(call, db, space_id, email, "guest", hub_id,
                            "the hub " + facts.hub.name + " of " + find_space(db, space_id)->name);
      return json{{"invite", invite}};
    });
  });
}

}  // namespace banterly::chat
