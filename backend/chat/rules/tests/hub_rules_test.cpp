/*
 * Tests the hub rules through three parameterised tables and one plain test. Each row pairs inputs
 * (actor role, whether the actor created the hub, visibility, membership, target role) with an
 * expected status. status_of from test_support.hpp folds a Verdict into 0 for allowed, or else the
 * refusal's HTTP status, so each expectation fits in one int column. The name generators build
 * gtest names from row fields, and these must be unique within an instantiation and use only
 * letters, digits and underscores.
 */
#include "chat/rules/hub_rules.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace banterly::chat::rules {
namespace {

constexpr Role O = Role::Owner, A = Role::Admin, M = Role::Member, G = Role::Guest;
// Authorship says whether the acting person created the hub. In these tables only a Member's
// result depends on it.
constexpr Authorship Made = Authorship::Creator, Other = Authorship::NotCreator;

// One row per role and authorship: the hub actions of the hub-management matrix.
struct HubRow {
  Role actor;
  Authorship hub;
  // Expected statuses in the order the test checks them, 0 when allowed. delete_empty is deletion
  // of a hub with no channels.
  int create, update, delete_empty, invite_guest, remove_other;
};

class HubMatrix : public testing::TestWithParam<HubRow> {};

TEST_P(HubMatrix, ManagersAndTheCreatorManageTheHub) {
  const auto& r = GetParam();
  EXPECT_EQ(status_of(can_create_hub(r.actor)), r.create);
  EXPECT_EQ(status_of(can_update_hub(r.actor, r.hub)), r.update);
  // The third argument is the hub's channel count. The matrix covers only empty hubs; the
  // non-empty 409 case is tested below.
  EXPECT_EQ(status_of(can_delete_hub(r.actor, r.hub, 0)), r.delete_empty);
  EXPECT_EQ(status_of(can_invite_hub_guest(r.actor, r.hub)), r.invite_guest);
  EXPECT_EQ(status_of(can_remove_hub_member(r.actor, r.hub, Subject::Other)), r.remove_other);
  // Leaving is open to everyone.
  EXPECT_EQ(status_of(can_remove_hub_member(r.actor, r.hub, Subject::Self)), 0);
}

// Owners and admins manage any hub, a member only a hub they created, and a guest nothing, not
// even creation.
INSTANTIATE_TEST_SUITE_P(
    HubRules, HubMatrix,
    testing::Values(HubRow{O, Other, 0, 0, 0, 0, 0}, HubRow{A, Other, 0, 0, 0, 0, 0},
                    HubRow{M, Other, 0, 403, 403, 403, 403}, HubRow{M, Made, 0, 0, 0, 0, 0},
                    HubRow{G, Other, 403, 403, 403, 403, 403}),
    [](const auto& info) {
      // Member is the only role listed twice, once per authorship, so the "_creator" suffix keeps
      // every name unique.
      return name_of(info.param.actor) + (info.param.hub == Made ? "_creator" : "");
    });

TEST(HubRules, AHubWithChannelsCannotBeDeleted) {
  // An owner passes the permission check, so the channel count alone yields the 409.
  Verdict v = can_delete_hub(O, Other, 1);
  EXPECT_EQ(status_of(v), 409);
  EXPECT_EQ(error_of(v), "Move or remove this hub's channels before deleting it.");
  // The permission is checked first: a member learns nothing about the channels.
  EXPECT_EQ(status_of(can_delete_hub(M, Other, 3)), 403);
}

struct SeeRow {
  Role person;
  Visibility visibility;
  Membership membership;
  bool sees;
};

class HubVisibility : public testing::TestWithParam<SeeRow> {};

TEST_P(HubVisibility, GuestsSeeOnlyHubsTheyWereAddedTo) {
  const auto& r = GetParam();
  EXPECT_EQ(can_see_hub(r.person, {r.visibility, r.membership}), r.sees);
  // A hub the person may not see answers 404 rather than 403, so it looks absent.
  EXPECT_EQ(status_of(check_hub_access(r.person, {r.visibility, r.membership})), r.sees ? 0 : 404);
}

constexpr auto Pub = Visibility::Public, Priv = Visibility::Private;
constexpr auto In = Membership::Member, Out = Membership::NotMember;

// Non-guests see every public hub. Guests need to be added even to public hubs. Private hubs are
// seen only by those added, owners and admins included.
INSTANTIATE_TEST_SUITE_P(HubRules, HubVisibility,
                         testing::Values(SeeRow{O, Pub, Out, true}, SeeRow{A, Pub, Out, true},
                                         SeeRow{M, Pub, Out, true}, SeeRow{G, Pub, Out, false},
                                         SeeRow{G, Pub, In, true}, SeeRow{O, Priv, Out, false},
                                         SeeRow{A, Priv, Out, false}, SeeRow{M, Priv, Out, false},
                                         SeeRow{M, Priv, In, true}, SeeRow{G, Priv, In, true},
                                         SeeRow{G, Priv, Out, false}),
                         [](const auto& info) {
                           const auto& r = info.param;
                           // Each row has a distinct role, visibility and membership triple, so
                           // these names never collide.
                           return name_of(r.person) + "_" +
                                  std::string(visibility_name(r.visibility)) +
                                  (r.membership == In ? "_added" : "_not_added");
                         });

// Rows carry their own names because the generated fields alone would not read well or stay
// distinct.
struct AddRow {
  const char* name;
  Role actor;
  Authorship hub;
  Visibility visibility;
  Role target;
  Membership target_in_hub;
  int status;
};

class HubAddition : public testing::TestWithParam<AddRow> {};

TEST_P(HubAddition, FollowsTheCandidateRule) {
  const auto& r = GetParam();
  // The arguments are the actor's role, the actor's authorship, the hub's visibility, the target's
  // space role, and whether the target is already in the hub.
  EXPECT_EQ(status_of(can_add_hub_member(r.actor, r.hub, r.visibility, r.target, r.target_in_hub)),
            r.status);
}

// Members may add members and admins but not guests. Creators and admins may add guests, and
// guests add nobody even as creator. Adding someone already in the hub is 409, as is adding a
// member to a public hub, which the visibility table shows members already see.
INSTANTIATE_TEST_SUITE_P(
    HubRules, HubAddition,
    testing::Values(AddRow{"member_adds_member_to_private", M, Other, Priv, M, Out, 0},
                    AddRow{"member_adds_admin_to_private", M, Other, Priv, A, Out, 0},
                    AddRow{"member_cannot_add_guest", M, Other, Priv, G, Out, 403},
                    AddRow{"creator_adds_guest_to_public", M, Made, Pub, G, Out, 0},
                    AddRow{"admin_adds_guest_to_private", A, Other, Priv, G, Out, 0},
                    AddRow{"member_cannot_be_added_to_public", O, Other, Pub, M, Out, 409},
                    AddRow{"nobody_is_added_twice", O, Other, Priv, M, In, 409},
                    AddRow{"guest_adds_nobody", G, Other, Priv, M, Out, 403},
                    AddRow{"guest_creator_adds_nobody", G, Made, Priv, G, Out, 403}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace banterly::chat::rules
