/*
 * Decides who may change a space and its people. Each check returns a Verdict that either allows
 * the action or carries the status and message to show. Callers pass the actor's role in the
 * space. Some checks also take the target's role, whether the target is the actor, or the number
 * of owners.
 */
#include "chat/rules/space_rules.hpp"

namespace banterly::chat::rules {
namespace {

// Shared by all the management actions; which roles count as managers is decided by is_manager.
Verdict managers_only(Role actor, const char* error) {
  if (is_manager(actor)) return Verdict::allow();
  return forbidden(error);
}

}  // namespace

// Non-members get not_found, not forbidden, so the reply does not tell a deleted space from one
// they are no longer in.
Verdict check_space_access(std::optional<Role> actor) {
  if (actor) return Verdict::allow();
  return not_found("This space doesn't exist, or you're no longer in it.");
}

Verdict can_rename_space(Role actor) {
  return managers_only(actor, "Only owners and admins can rename this space.");
}

Verdict can_change_space_icon(Role actor) {
  return managers_only(actor, "Only owners and admins can change the space icon.");
}

Verdict can_change_space_color(Role actor) {
  return managers_only(actor, "Only owners and admins can change the space color.");
}

Verdict can_delete_space(Role actor) {
  // Stricter than managers_only: only Role::Owner passes.
  if (actor == Role::Owner) return Verdict::allow();
  return forbidden("Only an owner can delete this space.");
}

Verdict can_rotate_invite_code(Role actor) {
  return managers_only(actor, "Only owners and admins can get a new invite link.");
}

Verdict can_manage_invites(Role actor) {
  return managers_only(actor, "Only owners and admins can invite people by email.");
}

Checked<Role> check_invite_role(std::string_view role) {
  auto parsed = parse_role(role);
  // Comparing the optional result with a Role is false when parsing failed, so unknown strings
  // fall through to the refusal.
  if (parsed == Role::Member || parsed == Role::Admin) return *parsed;
  return bad_request("Invite people as a member or an admin.");
}

Checked<Role> check_assignable_role(std::string_view role) {
  auto parsed = parse_role(role);
  // Guest is excluded along with unparsed strings, so no one is made a guest from here.
  if (parsed && parsed != Role::Guest) return *parsed;
  return bad_request("Choose owner, admin or member.");
}

Verdict can_change_role(Role actor, Subject subject, Role current, Role wanted) {
  if (!is_manager(actor)) return forbidden("Only owners and admins can change roles.");
  if (subject == Subject::Self) return forbidden("You can't change your own role.");
  // This runs after the manager and self tests. An admin may move a member to admin, but may not
  // make anyone an owner or change an owner's role.
  if ((current == Role::Owner || wanted == Role::Owner) && actor != Role::Owner) {
    return forbidden("Only an owner can make someone an owner or change an owner's role.");
  }
  return Verdict::allow();
}

Verdict can_remove_member(Role actor, Subject subject, Role target) {
  if (!is_manager(actor)) return forbidden("Only owners and admins can remove people.");
  if (subject == Subject::Self) {
    return forbidden("You can't remove yourself. Leave the space instead.");
  }
  if (target == Role::Owner && actor != Role::Owner) {
    return forbidden("Only an owner can remove an owner.");
  }
  return Verdict::allow();
}

Verdict can_leave_space(Role actor, int owner_count) {
  // An owner_count of zero is refused just like one; any other role may always leave.
  if (actor == Role::Owner && owner_count <= 1) {
    return conflict("You're the only owner. Make someone else an owner, or delete the space.");
  }
  return Verdict::allow();
}

}  // namespace banterly::chat::rules
