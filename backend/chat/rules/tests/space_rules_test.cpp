/*
 * Tests space permissions. It covers a per-action matrix for each role, the role-change and
 * member-removal rules with their refusal texts, the last-owner leave rule, access for
 * non-members, and parsing of invite and assignable role strings.
 */
#include "chat/rules/space_rules.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "test_support.hpp"

namespace banterly::chat::rules {
namespace {

constexpr Role O = Role::Owner, A = Role::Admin, M = Role::Member, G = Role::Guest;

struct SpaceAction {
  const char* name;
  // std::function lets each row hold a different Verdict(Role) rule function.
  std::function<Verdict(Role)> rule;
  int owner, admin, member, guest;  // expected status per role, 0 when allowed
};

class SpaceActionMatrix : public testing::TestWithParam<SpaceAction> {};

TEST_P(SpaceActionMatrix, AllowsExactlyTheRolesInTheTable) {
  const auto& a = GetParam();
  EXPECT_EQ(status_of(a.rule(O)), a.owner);
  EXPECT_EQ(status_of(a.rule(A)), a.admin);
  EXPECT_EQ(status_of(a.rule(M)), a.member);
  EXPECT_EQ(status_of(a.rule(G)), a.guest);
}

// Owners and admins may do every action here except deleting the space, which only owners may do.
INSTANTIATE_TEST_SUITE_P(
    SpaceRules, SpaceActionMatrix,
    testing::Values(SpaceAction{"rename", can_rename_space, 0, 0, 403, 403},
                    SpaceAction{"icon", can_change_space_icon, 0, 0, 403, 403},
                    SpaceAction{"color", can_change_space_color, 0, 0, 403, 403},
                    SpaceAction{"delete", can_delete_space, 0, 403, 403, 403},
                    SpaceAction{"rotate_invite_code", can_rotate_invite_code, 0, 0, 403, 403},
                    SpaceAction{"invite_by_email", can_manage_invites, 0, 0, 403, 403}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoleChange {
  Role actor;
  Subject subject;
  Role current, wanted;
  int status;
};

class RoleChangeMatrix : public testing::TestWithParam<RoleChange> {};

TEST_P(RoleChangeMatrix, FollowsTheRoleChangeRule) {
  const auto& c = GetParam();
  EXPECT_EQ(status_of(can_change_role(c.actor, c.subject, c.current, c.wanted)), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    SpaceRules, RoleChangeMatrix,
    testing::Values(
        // Admins move people between member and admin, guests included, but never touch owners.
        RoleChange{A, Subject::Other, M, A, 0}, RoleChange{A, Subject::Other, A, M, 0},
        RoleChange{A, Subject::Other, G, A, 0}, RoleChange{A, Subject::Other, G, M, 0},
        RoleChange{A, Subject::Other, M, O, 403}, RoleChange{A, Subject::Other, O, M, 403},
        RoleChange{A, Subject::Other, O, A, 403},
        // Owners make and unmake owners.
        RoleChange{O, Subject::Other, A, O, 0}, RoleChange{O, Subject::Other, O, A, 0},
        RoleChange{O, Subject::Other, G, O, 0},
        // Nobody changes their own role, so an owner cannot leave a space without one.
        RoleChange{O, Subject::Self, O, A, 403}, RoleChange{A, Subject::Self, A, M, 403},
        // Members and guests change nothing.
        RoleChange{M, Subject::Other, M, A, 403}, RoleChange{G, Subject::Other, M, A, 403},
        RoleChange{M, Subject::Self, M, A, 403}),
    [](const auto& info) {
      const auto& c = info.param;
      // Self rows use "_self_" where others use "_moves_", so no two rows share a name.
      return name_of(c.actor) + (c.subject == Subject::Self ? "_self_" : "_moves_") +
             name_of(c.current) + "_to_" + name_of(c.wanted);
    });

// An admin touching an owner and a member changing anyone are both 403, but with different texts.
TEST(SpaceRules, RoleChangeRefusalsExplainThemselves) {
  EXPECT_EQ(error_of(can_change_role(A, Subject::Other, O, M)),
            "Only an owner can make someone an owner or change an owner's role.");
  EXPECT_EQ(error_of(can_change_role(M, Subject::Other, M, A)),
            "Only owners and admins can change roles.");
}

struct MemberRemoval {
  Role actor;
  Subject subject;
  Role target;
  int status;
};

class MemberRemovalMatrix : public testing::TestWithParam<MemberRemoval> {};

TEST_P(MemberRemovalMatrix, FollowsTheRemovalRule) {
  const auto& c = GetParam();
  EXPECT_EQ(status_of(can_remove_member(c.actor, c.subject, c.target)), c.status);
}

// Owners remove anyone, including other owners, and admins remove anyone but owners. Members and
// guests remove nobody. Removing oneself is 403 even for owners and admins; leaving is judged by
// can_leave_space instead.
INSTANTIATE_TEST_SUITE_P(
    SpaceRules, MemberRemovalMatrix,
    testing::Values(
        MemberRemoval{O, Subject::Other, O, 0}, MemberRemoval{O, Subject::Other, A, 0},
        MemberRemoval{O, Subject::Other, M, 0}, MemberRemoval{O, Subject::Other, G, 0},
        MemberRemoval{A, Subject::Other, O, 403}, MemberRemoval{A, Subject::Other, A, 0},
        MemberRemoval{A, Subject::Other, M, 0}, MemberRemoval{A, Subject::Other, G, 0},
        MemberRemoval{M, Subject::Other, M, 403}, MemberRemoval{M, Subject::Other, G, 403},
        MemberRemoval{G, Subject::Other, M, 403}, MemberRemoval{O, Subject::Self, O, 403},
        MemberRemoval{A, Subject::Self, A, 403}),
    [](const auto& info) {
      const auto& c = info.param;
      // Self rows omit the target, so they differ only by actor, and each self row has a different
      // actor.
      return name_of(c.actor) + (c.subject == Subject::Self ? "_removes_self" : "_removes_") +
             (c.subject == Subject::Self ? "" : name_of(c.target));
    });

TEST(SpaceRules, OnlyTheLastOwnerCannotLeave) {
  // The second argument is the number of owners. Only an owner who is the sole owner is refused.
  EXPECT_EQ(status_of(can_leave_space(O, 1)), 409);
  EXPECT_EQ(error_of(can_leave_space(O, 1)),
            "You're the only owner. Make someone else an owner, or delete the space.");
  EXPECT_EQ(status_of(can_leave_space(O, 2)), 0);
  for (Role r : {A, M, G}) EXPECT_EQ(status_of(can_leave_space(r, 1)), 0) << name_of(r);
}

TEST(SpaceRules, OutsidersSeeTheSpaceAsGone) {
  // nullopt means the person has no role in the space, and that answers 404 as if the space did
  // not exist.
  EXPECT_EQ(status_of(check_space_access(std::nullopt)), 404);
  for (Role r : {O, A, M, G}) EXPECT_EQ(status_of(check_space_access(r)), 0);
}

TEST(SpaceRules, InvitesCarryMemberOrAdminOnly) {
  EXPECT_EQ(*check_invite_role("member"), M);
  EXPECT_EQ(*check_invite_role("admin"), A);
  // Matching is exact and case-sensitive, so "Admin" fails like "owner" and "guest".
  for (const char* bad : {"owner", "guest", "Admin", ""}) {
    auto checked = check_invite_role(bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.refusal().status, 400);
  }
}

TEST(SpaceRules, AssignableRolesAreOwnerAdminAndMember) {
  EXPECT_EQ(*check_assignable_role("owner"), O);
  EXPECT_EQ(*check_assignable_role("member"), M);
  // Guest cannot be assigned, though owner can, unlike the invite roles.
  EXPECT_FALSE(check_assignable_role("guest"));
  EXPECT_EQ(check_assignable_role("boss").refusal().error, "Choose owner, admin or member.");
}

}  // namespace
}  // namespace banterly::chat::rules
