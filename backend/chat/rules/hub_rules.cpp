/*
 * Decides who sees and manages hubs. A person manages a hub when they are one of the space's
 * managers or they made the hub, and the update, delete, add, remove and invite checks all build
 * on that. Visibility goes through can_see_hub, and check_hub_access turns a hub the caller cannot
 * see into a 404.
 */
#include "chat/rules/hub_rules.hpp"

namespace banterly::chat::rules {
namespace {

bool manages(Role actor, Authorship hub) { return is_manager(actor) || hub == Authorship::Creator; }

}  // namespace

bool can_see_hub(Role person, HubView hub) {
  // Membership is tested first, so a guest who was added to a hub sees it whatever its visibility.
  if (hub.membership == Membership::Member) return true;
  return hub.visibility == Visibility::Public && person != Role::Guest;
}

Verdict check_hub_access(Role actor, HubView hub) {
  if (can_see_hub(actor, hub)) return Verdict::allow();
  return not_found("This hub isn't available.");
}

Verdict can_create_hub(Role actor) {
  if (actor != Role::Guest) return Verdict::allow();
  return forbidden("Guests can't make hubs.");
}

Verdict can_update_hub(Role actor, Authorship hub) {
  if (manages(actor, hub)) return Verdict::allow();
  return forbidden("Only the hub's creator, owners and admins can change this hub.");
}

Verdict can_delete_hub(Role actor, Authorship hub, int channel_count) {
  if (!manages(actor, hub)) {
    return forbidden("Only the hub's creator, owners and admins can delete this hub.");
  }
  // Rights are checked before emptiness, so someone without rights gets forbidden even when
  // channels remain in the hub.
  if (channel_count > 0) return conflict("Move or remove this hub's channels before deleting it.");
  return Verdict::allow();
}

Verdict can_add_hub_member(Role actor, Authorship hub, Visibility visibility, Role target,
                           Membership target_in_hub) {
  if (actor == Role::Guest) return forbidden("Guests can't add people to hubs.");
  if (target == Role::Guest && !manages(actor, hub)) {
    return forbidden("Only the hub's creator, owners and admins can add guests.");
  }
  if (target_in_hub == Membership::Member) return conflict("They're already in this hub.");
  // Non-guests already see public hubs, so adding one is a conflict: a member added to a public
  // hub is refused, while a guest added by a manager is let in.
  if (visibility == Visibility::Public && target != Role::Guest) {
    return conflict("Everyone in the space but guests already sees this hub.");
  }
  return Verdict::allow();
}

Verdict can_remove_hub_member(Role actor, Authorship hub, Subject subject) {
  // Leaving a hub oneself is always allowed, for guests too.
  if (subject == Subject::Self || manages(actor, hub)) return Verdict::allow();
  return forbidden("Only the hub's creator, owners and admins can remove people from this hub.");
}

Verdict can_invite_hub_guest(Role actor, Authorship hub) {
  if (manages(actor, hub)) return Verdict::allow();
  return forbidden("Only the hub's creator, owners and admins can invite guests.");
}

}  // namespace banterly::chat::rules
