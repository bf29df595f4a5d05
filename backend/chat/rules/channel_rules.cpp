/*
 * Decides who may read, join, leave, move and manage channels, and returns a Verdict that either
 * allows the action or carries a refusal with the text shown to the user. Whether someone can read
 * a channel rests on whether they see its hub, through a local helper that can_read_channel and
 * may_become_member share; check_channel_access turns an unreadable channel into a 404. The tests
 * inside each check run in a fixed order, and the first one that fails decides which refusal and
 * message the caller gets.
 */
#include "chat/rules/channel_rules.hpp"

#include <string>

namespace banterly::chat::rules {
namespace {

// A channel whose hub is missing is treated like one in a public hub, which guests never see.
bool sees_channel_hub(Role person, const std::optional<HubView>& hub) {
  // With no hub, only the role decides: owners, admins and members see the channel, and guests do
  // not.
  return hub ? can_see_hub(person, *hub) : person != Role::Guest;
}

}  // namespace

bool can_read_channel(std::optional<Role> person, const ChannelView& channel) {
  if (!person) return false;
  bool member = channel.membership == Membership::Member;
  // Direct conversations skip the hub test entirely, so membership alone decides.
  if (channel.kind == ChannelKind::Direct) return member;
  // The hub test comes before the membership test, so a member of a private channel who no longer
  // sees its hub cannot read it either.
  if (!sees_channel_hub(*person, channel.hub)) return false;
  return channel.kind == ChannelKind::Public || member;
}

bool may_become_member(std::optional<Role> person, ChannelKind kind,
                       const std::optional<HubView>& hub) {
  if (!person) return false;
  // For a direct conversation any person of the space qualifies; someone with no role in the space
  // is refused before this point.
  return kind == ChannelKind::Direct || sees_channel_hub(*person, hub);
}

Verdict check_channel_access(std::optional<Role> actor, const ChannelView& channel) {
  if (can_read_channel(actor, channel)) return Verdict::allow();
  return not_found("This conversation isn't available.");
}

Verdict can_create_channel(Role actor, HubView hub) { return check_hub_access(actor, hub); }

Verdict can_set_topic(ChannelKind kind) {
  if (kind != ChannelKind::Direct) return Verdict::allow();
  return bad_request("Direct conversations don't have a topic.");
}

Verdict can_change_channel_settings(Membership actor) {
  if (actor == Membership::Member) return Verdict::allow();
  return forbidden("Only people in this channel can change its settings.");
}

Checked<std::string> check_notify_level(std::string_view level) {
  if (level == "all" || level == "mentions" || level == "none") return std::string(level);
  return bad_request("Choose all, mentions or none.");
}

Verdict can_add_channel_member(const ChannelAddition& a) {
  if (a.kind == ChannelKind::Direct) {
    return bad_request("People can't be added to a direct conversation.");
  }
  // The duplicate test comes before the permission test, so a non-member who adds someone already
  // in the channel gets a conflict rather than forbidden.
  if (a.target_membership == Membership::Member)
    return conflict("They're already in this channel.");
  // A non-member may only add themselves, and only to a public channel; a non-member joining a
  // private channel, or adding someone else to a public one, is forbidden.
  bool joining_public = a.subject == Subject::Self && a.kind == ChannelKind::Public;
  if (a.actor_membership != Membership::Member && !joining_public) {
    return forbidden("Only people in this channel can add people to it.");
  }
  // target_role is always set here, so hub sight alone decides; for example, a guest who was never
  // added to the channel's hub gets a conflict.
  if (!may_become_member(a.target_role, a.kind, a.target_hub)) {
    return conflict("Add them to this channel's hub first.");
  }
  return Verdict::allow();
}

Verdict can_remove_channel_member(const ChannelRemoval& r) {
  if (r.kind != ChannelKind::Private) {
    return bad_request("People can only be removed from private channels.");
  }
  if (r.subject == Subject::Self) {
    return bad_request("You can't remove yourself. Leave the channel instead.");
  }
  if (r.target_membership != Membership::Member) return not_found("They're not in this channel.");
  if (r.actor_membership != Membership::Member) {
    return forbidden("Only people in this channel can remove others.");
  }
  // Guests are refused even when they made the channel.
  if (r.actor_role == Role::Guest) return forbidden("Guests can't remove people from channels.");
  if (!r.target_role) return forbidden("They're no longer in this space.");
  // Owners are tested before the manager and creator rule, so neither an admin nor a member who
  // made the channel can remove an owner.
  if (*r.target_role == Role::Owner) {
    if (r.actor_role == Role::Owner) return Verdict::allow();
    return forbidden("Only an owner can remove an owner.");
  }
  if (is_manager(r.actor_role) || r.actor_made_channel == Authorship::Creator) {
    return Verdict::allow();
  }
  return forbidden("Only the channel's creator, owners and admins can remove people.");
}

Verdict can_leave_channel(ChannelKind kind, Membership actor) {
  if (kind == ChannelKind::Direct) {
    return bad_request("You can't leave a direct conversation. Hide it instead.");
  }
  if (actor != Membership::Member) return conflict("You're not in this channel.");
  return Verdict::allow();
}

Verdict can_move_channel(ChannelKind kind, Membership actor, Role actor_role, HubView target) {
  if (kind == ChannelKind::Direct) return bad_request("Direct conversations aren't in a hub.");
  if (actor != Membership::Member) return forbidden("Only people in this channel can move it.");
  // The destination hub is checked against the actor's role, so a hub they cannot see gives a 404.
  return check_hub_access(actor_role, target);
}

Verdict can_clear_banner(Role actor, Authorship banner, Authorship channel) {
  // Any one of the three conditions is enough; a member who wrote neither the banner nor the
  // channel is refused.
  if (is_manager(actor) || banner == Authorship::Creator || channel == Authorship::Creator) {
    return Verdict::allow();
  }
  return forbidden(
      "Only the banner's author, the channel's creator, owners and admins can take it down.");
}

Verdict can_open_direct_conversation(Subject subject, std::optional<Role> target) {
  // Self is tested first, so asking for a conversation with oneself gives a 400 even when the
  // target is absent.
  if (subject == Subject::Self) return bad_request("Choose someone other than yourself.");
  if (!target) return not_found("That person isn't in this space.");
  return Verdict::allow();
}

}  // namespace banterly::chat::rules
