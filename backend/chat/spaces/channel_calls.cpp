/*
 * Registers the channel routes of a space: listing and creating channels, opening direct
 * conversations, the caller's own channel order, topics and per-member settings, leaving, listing,
 * adding and removing members, and moving a channel to another hub. Each handler reads the path
 * and body first. Inside one read or write it then checks the caller's standing through the access
 * helpers and asks the rules for a verdict before it touches any row. A refusal from require,
 * accept or refuse ends the request and rolls the write back. Changes reach clients through
 * structure_changed, membership_removed or a broadcast to one user, and channel answers reuse
 * channel_json's shape.
 */
#include <algorithm>

#include "backend/util/crypto.hpp"
#include "backend/util/time.hpp"
#include "chat/rules/channel_rules.hpp"
#include "chat/rules/message_rules.hpp"
#include "chat/rules/names.hpp"
#include "chat/service/access.hpp"
#include "chat/service/body.hpp"
#include "chat/service/records.hpp"
#include "chat/service/refusal.hpp"
#include "chat/spaces/calls.hpp"

namespace banterly::chat {

using nlohmann::json;
using rules::ChannelKind;
using rules::Membership;
using rules::Role;
using rules::Subject;

namespace {

// This dereferences channel_json's result; both routes that use it have just made the caller a
// member of the channel, or found a conversation they already belong to.
json channel_answer(db::Database& db, Call& call, const std::string& channel_id) {
  return {{"channel", *channel_json(db, call.services(), channel_id, call.caller())}};
}

// Finds the oldest direct conversation in the space that has both a and b as members; ordering by
// created_at makes repeated opens return the same one.
std::optional<std::string> existing_direct(db::Database& db, const std::string& space_id,
                                           const std::string& a, const std::string& b) {
  auto s = db.prepare(R"sql(
    SELECT c.id FROM channel c WHERE c.space_id = ?1 AND c.kind = 'dm'
      AND EXISTS (SELECT 1 FROM channel_member m WHERE m.channel_id = c.id AND m.user_id = ?2)
      AND EXISTS (SELECT 1 FROM channel_member m WHERE m.channel_id = c.id AND m.user_id = ?3)
    ORDER BY c.created_at LIMIT 1)sql");
  s.bind_all({space_id, a, b});
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

}  // namespace

void register_channel_calls(ChatRoutes& routes) {
  routes.get("/spaces/{spaceId}/channels", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    return call.read([&](db::Database& db) {
      require_space_role(db, space_id, call.caller());
      return json{{"channels", channel_list(db, call.services(), space_id, call.caller())}};
    });
  });

  routes.post("/spaces/{spaceId}/channels", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    const auto& body = call.body();
    auto hub_id = required_id(body, "hubId");
    auto name_text = required_text(body, "name");
    auto topic_text = optional_text(body, "topic");
    // A missing isPrivate makes a public channel.
    bool is_private = optional_bool(body, "isPrivate").value_or(false);
    return call.write([&](db::Database& db) {
      auto role = require_space_role(db, space_id, call.caller());
      auto hub = require_visible_hub(db, space_id, hub_id, call.caller(), role);
      require(rules::can_create_channel(role, hub.view));
      auto name = accept(rules::check_channel_name(name_text));
      auto topic = accept(rules::check_topic(topic_text.value_or("")));
      // Names must be unique in the whole space, not just in the hub, because only space_id and
      // name are matched.
      auto dup = db.prepare("SELECT 1 FROM channel WHERE space_id = ?1 AND name = ?2");
      dup.bind_all({space_id, name});
      if (dup.step()) refuse(rules::duplicate_channel_name(name));
      auto id = random_uuid();
      db.prepare(
            "INSERT INTO channel (id, space_id, hub_id, kind, name, topic, created_by, "
            "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
          .bind_all({id, space_id, hub_id, is_private ? "private" : "public", name, db::opt(topic),
                     call.caller(), format_iso(now_ms())})
          .run();
      // The creator becomes the channel's first member.
      add_channel_member(db, id, call.caller(), format_iso(now_ms()));
      call.structure_changed(space_id);
      return channel_answer(db, call, id);
    });
  });

  routes.post("/spaces/{spaceId}/dms", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    auto user_id = required_id(call.body(), "userId");
    return call.write([&](db::Database& db) {
      require_space_role(db, space_id, call.caller());
      // Opening a conversation with oneself is judged as Self; the other person's space role may
      // be empty, and the rule decides from that.
      auto subject = user_id == call.caller() ? Subject::Self : Subject::Other;
      require(rules::can_open_direct_conversation(subject, space_role(db, space_id, user_id)));
      auto id = existing_direct(db, space_id, call.caller(), user_id);
      if (id) {
        // Opening a conversation one hid brings it back into one's list.
        db.prepare("UPDATE channel_member SET hidden = 0 WHERE channel_id = ?1 AND user_id = ?2")
            .bind_all({*id, call.caller()})
            .run();
      } else {
        id = random_uuid();
        // The dm_key joins the space and both ids in sorted order, so A opening with B and B
        // opening with A both give "s:a:b".
        auto [low, high] = std::minmax(call.caller(), user_id);
        db.prepare(
              "INSERT INTO channel (id, space_id, kind, dm_key, created_by, created_at) "
              "VALUES (?1, ?2, 'dm', ?3, ?4, ?5)")
            .bind_all({*id, space_id, space_id + ":" + low + ":" + high, call.caller(),
                       format_iso(now_ms())})
            .run();
        const auto now = format_iso(now_ms());
        add_channel_member(db, *id, call.caller(), now);
        add_channel_member(db, *id, user_id, now);
        // Only these two people reload, since only their lists gain the conversation.
        call.structure_changed(space_id, {call.caller(), user_id});
      }
      return channel_answer(db, call, *id);
    });
  });

  routes.post("/spaces/{spaceId}/channel-order", [](Call& call) {
    const auto& space_id = call.param("spaceId");
    // A missing channelIds is passed on as null, so check_ids refuses it in its own words.
    auto ids = accept(rules::check_ids(
        call.body().contains("channelIds") ? call.body()["channelIds"] : json(nullptr),
        "channelIds"));
    if (ids.empty()) refuse(rules::bad_request("Send the channels in their new order."));
    return call.write([&](db::Database& db) {
      require_space_role(db, space_id, call.caller());
      std::optional<std::string> hub;
      // Every id must be a readable channel of this space, and all must sit in one hub. A direct
      // conversation (no hub) or a channel from a second hub refuses the whole request before any
      // position is written.
      for (const auto& id : ids) {
        auto facts = require_readable_channel(db, id, call.caller());
        if (facts.channel.space_id != space_id || !facts.channel.hub_id ||
            (hub && *hub != *facts.channel.hub_id)) {
          refuse(rules::bad_request("Order the channels of one hub at a time."));
        }
        hub = facts.channel.hub_id;
      }
      // Positions are the list indexes from 0 and are stored per caller; the upsert overwrites an
      // earlier order, and channels left out of the list keep theirs.
      for (std::size_t i = 0; i < ids.size(); ++i) {
        db.prepare(
              "INSERT INTO channel_position (user_id, channel_id, position) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (user_id, channel_id) DO UPDATE SET position = excluded.position")
            .bind_all({call.caller(), ids[i], static_cast<std::int64_t>(i)})
            .run();
      }
      return json{{"ok", true}};
    });
  });

  routes.post("/channels/{channelId}/topic", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    auto topic_text = required_text(call.body(), "topic");
    return call.write([&](db::Database& db) {
      auto facts = require_readable_channel(db, channel_id, call.caller());
      require(rules::can_set_topic(facts.view.kind));
      auto topic = accept(rules::check_topic(topic_text));
      db.prepare("UPDATE channel SET topic = ?2 WHERE id = ?1")
          .bind_all({channel_id, db::opt(topic)})
          .run();
      call.structure_changed(facts.channel.space_id);
      return json{{"topic", topic ? json(*topic) : json(nullptr)}};
    });
  });

  routes.post("/channels/{channelId}/settings", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    const auto& body = call.body();
    auto level_text = optional_text(body, "notifyLevel");
    auto hidden = optional_bool(body, "hidden");
    // Exactly one setting per request: sending both fields or neither is refused.
    if (level_text.has_value() == hidden.has_value()) {
      refuse(rules::bad_request("Send either notifyLevel or hidden."));
    }
    return call.write([&](db::Database& db) {
      auto facts = require_readable_channel(db, channel_id, call.caller());
      // Settings live on the caller's own channel_member row, so the rules judge the caller's
      // membership.
      require(rules::can_change_channel_settings(facts.view.membership));
      if (level_text) {
        auto level = accept(rules::check_notify_level(*level_text));
        db.prepare(
              "UPDATE channel_member SET notify_level = ?3 "
              "WHERE channel_id = ?1 AND user_id = ?2")
            .bind_all({channel_id, call.caller(), level})
            .run();
      } else {
        db.prepare("UPDATE channel_member SET hidden = ?3 WHERE channel_id = ?1 AND user_id = ?2")
            .bind_all({channel_id, call.caller(), std::int64_t{*hidden ? 1 : 0}})
            .run();
      }
      return json{{"ok", true}};
    });
  });

  routes.post("/channels/{channelId}/leave", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    return call.write([&](db::Database& db) {
      auto facts = require_readable_channel(db, channel_id, call.caller());
      require(rules::can_leave_channel(facts.view.kind, facts.view.membership));
      db.prepare("DELETE FROM channel_member WHERE channel_id = ?1 AND user_id = ?2")
          .bind_all({channel_id, call.caller()})
          .run();
      // The caller's other windows drop a private channel they can no longer read.
      if (facts.view.kind == ChannelKind::Private) {
        call.membership_removed(call.caller(), facts.channel.space_id, channel_id);
      } else {
        // Leaving any other kind changes only the caller's own list, so only their user topic is
        // told to reload.
        call.broadcast("user:" + call.caller(), "structure");
      }
      return json{{"ok", true}};
    });
  });

  routes.get("/channels/{channelId}/members", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    return call.read([&](db::Database& db) {
      require_readable_channel(db, channel_id, call.caller());
      // Ordering by join time, then by id for ties, keeps the list stable. The profile_json result
      // is dereferenced, so each member row must name a known user.
      auto s = db.prepare(
          "SELECT user_id FROM channel_member WHERE channel_id = ?1 ORDER BY joined_at, user_id");
      s.bind_all({channel_id});
      std::vector<std::string> ids;
      while (s.step()) ids.push_back(s.text(0));
      json members = json::array();
      for (const auto& id : ids) {
        members.push_back({{"user", *profile_json(db, call.services(), id)}});
      }
      return json{{"members", members}};
    });
  });

  routes.post("/channels/{channelId}/members", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    auto user_id = required_id(call.body(), "userId");
    return call.write([&](db::Database& db) {
      auto facts = require_readable_channel(db, channel_id, call.caller());
      // The person being added must be in the space, or the request is refused as not found before
      // any rule is asked.
      auto target = space_role(db, facts.channel.space_id, user_id);
      if (!target) refuse(rules::not_found("That person isn't in this space."));
      auto theirs = channel_facts(db, channel_id, user_id);
      rules::ChannelAddition addition;
      addition.kind = facts.view.kind;
      addition.actor_membership = facts.view.membership;
      addition.subject = user_id == call.caller() ? Subject::Self : Subject::Other;
      addition.target_role = *target;
      // The target's own view of the channel's hub goes to the rules, so whether they could read
      // the channel there counts.
      addition.target_hub = theirs->view.hub;
      addition.target_membership = theirs->view.membership;
      require(rules::can_add_channel_member(addition));
      add_channel_member(db, channel_id, user_id, format_iso(now_ms()));
      // Only the added person's user topic gets a structure event.
      call.broadcast("user:" + user_id, "structure");
      return json{{"ok", true}};
    });
  });

  routes.post("/channels/{channelId}/members/{userId}/remove", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    const auto& user_id = call.param("userId");
    return call.write([&](db::Database& db) {
      auto facts = require_readable_channel(db, channel_id, call.caller());
      auto theirs = channel_facts(db, channel_id, user_id);
      rules::ChannelRemoval removal;
      removal.kind = facts.view.kind;
      // This dereferences the caller's role, relying on the readable-channel check having found
      // one.
      removal.actor_role = *facts.role;
      removal.actor_membership = facts.view.membership;
      removal.actor_made_channel = facts.channel.created_by == call.caller()
                                       ? rules::Authorship::Creator
                                       : rules::Authorship::NotCreator;
      removal.subject = user_id == call.caller() ? Subject::Self : Subject::Other;
      // The target's role stays optional, so the rules can judge removing someone who is no longer
      // in the space.
      removal.target_role = theirs->role;
      removal.target_membership = theirs->view.membership;
      require(rules::can_remove_channel_member(removal));
      db.prepare("DELETE FROM channel_member WHERE channel_id = ?1 AND user_id = ?2")
          .bind_all({channel_id, user_id})
          .run();
      // The removed person's windows are told to drop the channel.
      call.membership_removed(user_id, facts.channel.space_id, channel_id);
      return json{{"ok", true}};
    });
  });

  routes.post("/channels/{channelId}/move", [](Call& call) {
    const auto& channel_id = call.param("channelId");
    auto hub_id = required_id(call.body(), "hubId");
    return call.write([&](db::Database& db) {
      auto facts = require_readable_channel(db, channel_id, call.caller());
      const auto& space_id = facts.channel.space_id;
      // A direct conversation is judged with no hub view, before the requested hub is looked up.
      if (facts.view.kind == ChannelKind::Direct) {
        require(rules::can_move_channel(facts.view.kind, facts.view.membership, *facts.role, {}));
      }
      auto hub = require_visible_hub(db, space_id, hub_id, call.caller(), *facts.role);
      require(
          rules::can_move_channel(facts.view.kind, facts.view.membership, *facts.role, hub.view));
      db.prepare("UPDATE channel SET hub_id = ?2 WHERE id = ?1")
          .bind_all({channel_id, hub_id})
          .run();
      // Its readers change with the hub; everyone in the space reloads and rejoins.
      call.structure_changed(space_id, space_member_ids(db, space_id));
      return json{{"ok", true}};
    });
  });
}

}  // namespace banterly::chat
