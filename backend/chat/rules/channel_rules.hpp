#pragma once

#include <optional>
#include <string_view>

#include "chat/rules/hub_rules.hpp"
#include "chat/rules/model.hpp"
#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

/// A channel as one person stands towards it.
struct ChannelView {
  ChannelKind kind = ChannelKind::Public;
  Membership membership = Membership::NotMember;
  /// The channel's hub as the person stands towards it; none for direct conversations.
  std::optional<HubView> hub;
};

/// Who reads a channel: a person of the space who sees its hub, and for private channels and
/// direct conversations only its members; a public channel without a hub is read by non-guests.
bool can_read_channel(std::optional<Role> person, const ChannelView& channel);

/// Lets readers in; others get a 404 so that unreadable channels stay unseen.
Verdict check_channel_access(std::optional<Role> actor, const ChannelView& channel);

/// Making a channel in a hub: anyone who sees the hub.
Verdict can_create_channel(Role actor, HubView hub);

/// Setting a topic, done by readers of the channel: not for direct conversations.
Verdict can_set_topic(ChannelKind kind);

/// Changing one's notification level or hiding: only for the channel's members.
Verdict can_change_channel_settings(Membership actor);

/// A notification level: "all", "mentions" or "none".
Checked<std::string> check_notify_level(std::string_view level);

/// Who may become a member of a channel, on every path that adds one (the members call,
/// mentions, joining a space, opening a direct conversation): a person of the space who sees the
/// channel's hub. Direct conversations take people of the space; which two is the caller's part.
bool may_become_member(std::optional<Role> person, ChannelKind kind,
                       const std::optional<HubView>& hub);

/// Adding a person to a channel (or joining a public one oneself).
struct ChannelAddition {
  ChannelKind kind = ChannelKind::Public;
  Membership actor_membership = Membership::NotMember;
  Subject subject = Subject::Other;
  Role target_role = Role::Member;
  /// The channel's hub as the added person stands towards it.
  std::optional<HubView> target_hub;
  Membership target_membership = Membership::NotMember;
};

/// Members add people who can see the channel's hub, never to direct conversations; a reader of a
/// public channel may join it.
Verdict can_add_channel_member(const ChannelAddition& addition);

/// Removing someone else from a channel.
struct ChannelRemoval {
  ChannelKind kind = ChannelKind::Private;
  Role actor_role = Role::Member;
  Membership actor_membership = Membership::Member;
  Authorship actor_made_channel = Authorship::NotCreator;
  Subject subject = Subject::Other;
  /// The removed person's role in the space; none when they are no longer in it.
  std::optional<Role> target_role;
  Membership target_membership = Membership::Member;
};

/// Only from private channels, never oneself, by a member of it: owners by owners, others by
/// managers or by a member who made the channel; guests never.
Verdict can_remove_channel_member(const ChannelRemoval& removal);

/// Leaving a channel: its members, but not a direct conversation (that is hidden instead).
Verdict can_leave_channel(ChannelKind kind, Membership actor);

/// Moving a channel to another hub: its members, to a hub they see; conversations have no hub.
Verdict can_move_channel(ChannelKind kind, Membership actor, Role actor_role, HubView target);

/// Taking the banner down: its author, the channel's creator and the managers.
Verdict can_clear_banner(Role actor, Authorship banner, Authorship channel);

/// Opening a direct conversation: with another person of the space.
Verdict can_open_direct_conversation(Subject subject, std::optional<Role> target);

}  // namespace banterly::chat::rules
