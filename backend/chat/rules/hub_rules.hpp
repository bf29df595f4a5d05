#pragma once

#include "chat/rules/model.hpp"
#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

// Who may see and manage a hub. A hub is managed by its creator and the space's managers; the
// hub calls first pass `check_hub_access` for the caller.

/// A hub as one person stands towards it: its visibility and whether they were added to it.
struct HubView {
  Visibility visibility = Visibility::Public;
  Membership membership = Membership::NotMember;
};

/// Public hubs are seen by everyone in the space but guests; private hubs and, for guests, every
/// hub only by the people added to it.
bool can_see_hub(Role person, HubView hub);

/// Lets in those who see the hub; others get a 404 so that private hubs stay unseen.
Verdict check_hub_access(Role actor, HubView hub);

/// Making a hub: everyone but guests.
Verdict can_create_hub(Role actor);

/// Changing a hub's name, description and visibility: its creator and the managers.
Verdict can_update_hub(Role actor, Authorship hub);

/// Deleting a hub: as updating it, and only when no channel is left in it.
Verdict can_delete_hub(Role actor, Authorship hub, int channel_count);

/// Adding a person of the space to a hub the caller sees: not by guests; guests only by those who
/// manage the hub; non-guests only to private hubs (they see public ones already); nobody twice.
Verdict can_add_hub_member(Role actor, Authorship hub, Visibility visibility, Role target,
                           Membership target_in_hub);

/// Taking a person out of a hub: anyone may leave; others are removed by those who manage it.
Verdict can_remove_hub_member(Role actor, Authorship hub, Subject subject);

/// Inviting a guest to a hub by e-mail: those who manage the hub.
Verdict can_invite_hub_guest(Role actor, Authorship hub);

}  // namespace banterly::chat::rules
