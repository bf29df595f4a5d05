#pragma once

#include <optional>
#include <string_view>

#include "chat/rules/model.hpp"
#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

// Who may do what to a space and its people. `actor` is the caller's role in the space; callers
// first pass `check_space_access` with the role they found (none when the caller is not in it).

/// Lets members of a space in; everyone else gets the 404 that marks the space as gone.
Verdict check_space_access(std::optional<Role> actor);

/// Renaming the space: managers only.
Verdict can_rename_space(Role actor);

/// Setting or removing the space icon: managers only.
Verdict can_change_space_icon(Role actor);

/// Choosing the space colour: managers only.
Verdict can_change_space_color(Role actor);

/// Deleting the space for everyone: owners only.
Verdict can_delete_space(Role actor);

/// Replacing the invite code and share address: managers only.
Verdict can_rotate_invite_code(Role actor);

/// Listing, sending and revoking e-mail invitations: managers only.
Verdict can_manage_invites(Role actor);

/// The role an e-mail invitation may carry: "member" or "admin".
Checked<Role> check_invite_role(std::string_view role);

/// The role a member may be given from the people screen: "owner", "admin" or "member".
Checked<Role> check_assignable_role(std::string_view role);

/// Moving a member from `current` to `wanted`: managers, never themselves, and only owners when
/// either role is "owner".
Verdict can_change_role(Role actor, Subject subject, Role current, Role wanted);

/// Removing a member from the space: managers, never themselves, and owners only by owners.
Verdict can_remove_member(Role actor, Subject subject, Role target);

/// Leaving the space: anyone but its only owner, who must hand over or delete it first.
Verdict can_leave_space(Role actor, int owner_count);

}  // namespace banterly::chat::rules
