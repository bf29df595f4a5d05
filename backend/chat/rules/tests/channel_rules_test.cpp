/*
 * Tests the channel rules. These cover who reads a channel given its kind, the reader's membership
 * and the hub, and who may become a member. They also cover who may remove or add members, create,
 * leave or move channels, clear a banner, set topics and settings, and open direct conversations.
 * In these expectations status_of gives a verdict's HTTP status, with 0 for allowed, and error_of
 * gives its message. Most rules are tables of rows run by parameterised tests, and one-letter role
 * constants keep the rows short.
 */
#include "chat/rules/channel_rules.hpp"

#include <gtest/gtest.h>

#include <array>

#include "test_support.hpp"

namespace banterly::chat::rules {
namespace {

constexpr Role O = Role::Owner, A = Role::Admin, M = Role::Member, G = Role::Guest;
constexpr std::array<Role, 4> kRoles = {O, A, M, G};
constexpr auto In = Membership::Member, Out = Membership::NotMember;
constexpr auto Pub = ChannelKind::Public, Priv = ChannelKind::Private, Dm = ChannelKind::Direct;
// A HubView pairs the hub's visibility with whether the reader is in that hub.
constexpr HubView PublicHubOut{Visibility::Public, Out}, PublicHubIn{Visibility::Public, In};
constexpr HubView PrivateHubOut{Visibility::Private, Out}, PrivateHubIn{Visibility::Private, In};

// Each row: a channel as the reader stands towards it, and who reads it among owner, admin,
// member and guest ("Y" reads, "N" does not).
struct ReadRow {
  const char* name;
  ChannelView channel;
  const char* readers;
};

class ReadAccess : public testing::TestWithParam<ReadRow> {};

// Each role is checked twice: can_read_channel and check_channel_access must agree. A refused read
// must be a 404, so the channel looks missing rather than forbidden.
TEST_P(ReadAccess, MatchesTheReadTable) {
  const auto& r = GetParam();
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    bool expected = r.readers[i] == 'Y';
    EXPECT_EQ(can_read_channel(kRoles[i], r.channel), expected) << name_of(kRoles[i]);
    EXPECT_EQ(status_of(check_channel_access(kRoles[i], r.channel)), expected ? 0 : 404);
  }
  // Someone outside the space reads nothing, whatever the rest says.
  EXPECT_FALSE(can_read_channel(std::nullopt, r.channel));
}

// A guest needs to be in the hub to read a hub channel, and reads no public channel that has no
// hub. A private hub hides its channels from everyone not in it, even people who joined the
// channel. A private channel must be joined to be read. A direct conversation is read only by its
// two people, whatever their role.
INSTANTIATE_TEST_SUITE_P(
    ReadRules, ReadAccess,
    testing::Values(
        ReadRow{"public_in_public_hub", {Pub, Out, PublicHubOut}, "YYYN"},
        ReadRow{"public_in_public_hub_guest_added", {Pub, Out, PublicHubIn}, "YYYY"},
        ReadRow{"public_without_hub", {Pub, Out, std::nullopt}, "YYYN"},
        ReadRow{"public_in_private_hub_added", {Pub, Out, PrivateHubIn}, "YYYY"},
        ReadRow{"public_in_private_hub_not_added", {Pub, Out, PrivateHubOut}, "NNNN"},
        ReadRow{"public_in_private_hub_not_added_but_joined", {Pub, In, PrivateHubOut}, "NNNN"},
        ReadRow{"private_joined_in_public_hub", {Priv, In, PublicHubOut}, "YYYN"},
        ReadRow{"private_joined_guest_added_to_hub", {Priv, In, PublicHubIn}, "YYYY"},
        ReadRow{"private_not_joined", {Priv, Out, PublicHubIn}, "NNNN"},
        ReadRow{"private_joined_in_private_hub", {Priv, In, PrivateHubIn}, "YYYY"},
        ReadRow{"private_joined_outside_private_hub", {Priv, In, PrivateHubOut}, "NNNN"},
        ReadRow{"private_not_joined_in_private_hub", {Priv, Out, PrivateHubIn}, "NNNN"},
        ReadRow{"direct_one_of_the_two", {Dm, In, std::nullopt}, "YYYY"},
        ReadRow{"direct_someone_else", {Dm, Out, std::nullopt}, "NNNN"}),
    [](const auto& info) { return std::string(info.param.name); });

// Regression test for #13: whoever may become a member reads the channel once in it, and nobody
// else may become one, whatever the path that adds them.
TEST(MayBecomeMember, IsExactlyWhoReadsTheChannelAsAMember) {
  // The test tries every person (the four roles and an outsider) with every kind and hub: 5 × 3 ×
  // 5 = 75 comparisons. Each requires may_become_member to equal reading the channel as a member.
  const std::optional<HubView> hubs[] = {std::nullopt, PublicHubOut, PublicHubIn, PrivateHubOut,
                                         PrivateHubIn};
  std::vector<std::optional<Role>> people(kRoles.begin(), kRoles.end());
  people.push_back(std::nullopt);
  for (auto person : people) {
    for (auto kind : {Pub, Priv, Dm}) {
      for (const auto& hub : hubs) {
        // Direct conversations always get no hub, matching how the read table lists them.
        auto view_hub = kind == Dm ? std::nullopt : hub;
        EXPECT_EQ(may_become_member(person, kind, view_hub),
                  can_read_channel(person, {kind, In, view_hub}))
            << (person ? name_of(*person) : "outsider") << " kind " << static_cast<int>(kind);
      }
    }
  }
  // The members call says why.
  EXPECT_EQ(
      status_of(can_add_channel_member(
          {.kind = Priv, .actor_membership = In, .target_role = G, .target_hub = PublicHubOut})),
      409);
}

// The removal rule of the channel details, one row per situation.
struct RemovalRow {
  const char* name;
  ChannelRemoval removal;
  int status;
};

class ChannelRemovalRule : public testing::TestWithParam<RemovalRow> {};

TEST_P(ChannelRemovalRule, FollowsTheRemovalRule) {
  EXPECT_EQ(status_of(can_remove_channel_member(GetParam().removal)), GetParam().status);
}

// Builds a private-channel removal case by a non-creator unless told otherwise; the fields it
// leaves out keep ChannelRemoval's default values.
ChannelRemoval removal(Role actor, std::optional<Role> target,
                       Authorship made = Authorship::NotCreator) {
  return {.kind = Priv, .actor_role = actor, .actor_made_channel = made, .target_role = target};
}

// Takes the case by value and changes only the kind, so the same actor and target can be tried on
// public and direct channels.
ChannelRemoval with_kind(ChannelRemoval r, ChannelKind kind) {
  r.kind = kind;
  return r;
}

// Owners may remove anyone, and admins anyone but owners. Members may remove people only in
// channels they created, and never an owner; guests never may. The kind and self checks give 400
// even for an owner. A target with no role gives 403, and a target outside the channel gives 404.
INSTANTIATE_TEST_SUITE_P(
    ChannelRules, ChannelRemovalRule,
    testing::Values(
        RemovalRow{"owner_removes_owner", removal(O, O), 0},
        RemovalRow{"owner_removes_member", removal(O, M), 0},
        RemovalRow{"admin_cannot_remove_owner", removal(A, O), 403},
        RemovalRow{"admin_removes_admin", removal(A, A), 0},
        RemovalRow{"admin_removes_guest", removal(A, G), 0},
        RemovalRow{"member_cannot_remove", removal(M, M), 403},
        RemovalRow{"creator_member_removes_member", removal(M, M, Authorship::Creator), 0},
        RemovalRow{"creator_member_removes_admin", removal(M, A, Authorship::Creator), 0},
        RemovalRow{"creator_member_cannot_remove_owner", removal(M, O, Authorship::Creator), 403},
        RemovalRow{"guest_never_removes", removal(G, M), 403},
        RemovalRow{"guest_creator_never_removes", removal(G, M, Authorship::Creator), 403},
        RemovalRow{"target_without_role", removal(O, std::nullopt), 403},
        RemovalRow{"public_channel", with_kind(removal(O, M), Pub), 400},
        RemovalRow{"direct_conversation", with_kind(removal(O, M), Dm), 400},
        RemovalRow{"never_oneself",
                   {.kind = Priv, .actor_role = O, .subject = Subject::Self, .target_role = O},
                   400},
        RemovalRow{"only_by_members_of_the_channel",
                   {.kind = Priv, .actor_role = O, .actor_membership = Out, .target_role = M},
                   403},
        RemovalRow{"only_members_of_the_channel_are_removed",
                   {.kind = Priv, .actor_role = O, .target_role = M, .target_membership = Out},
                   404}),
    [](const auto& info) { return std::string(info.param.name); });

// The three messages tell apart protection of owners, lack of rights, and the channel kind.
TEST(ChannelRules, RemovalRefusalsExplainThemselves) {
  EXPECT_EQ(error_of(can_remove_channel_member(removal(A, O))),
            "Only an owner can remove an owner.");
  EXPECT_EQ(error_of(can_remove_channel_member(removal(M, M))),
            "Only the channel's creator, owners and admins can remove people.");
  EXPECT_EQ(error_of(can_remove_channel_member(with_kind(removal(O, M), Pub))),
            "People can only be removed from private channels.");
}

// Positional rows follow the struct's order: kind, the adder's membership, subject, target role,
// the target's view of the hub, and last whether the target is already in the channel, as
// already_in shows.
struct AdditionRow {
  const char* name;
  ChannelAddition addition;
  int status;
};

class ChannelAdditionRule : public testing::TestWithParam<AdditionRow> {};

TEST_P(ChannelAdditionRule, MembersAddPeopleWhoSeeTheHub) {
  EXPECT_EQ(status_of(can_add_channel_member(GetParam().addition)), GetParam().status);
}

// Adding someone needs the adder in the channel (403) and a target who sees the hub and is not yet
// in it (409). Joining oneself works only for public channels, and direct conversations are
// refused with 400.
INSTANTIATE_TEST_SUITE_P(
    ChannelRules, ChannelAdditionRule,
    testing::Values(
        AdditionRow{"member_adds_member", {Priv, In, Subject::Other, M, PublicHubOut, Out}, 0},
        AdditionRow{"guest_added_to_hub", {Priv, In, Subject::Other, G, PublicHubIn, Out}, 0},
        AdditionRow{"guest_outside_the_hub", {Pub, In, Subject::Other, G, PublicHubOut, Out}, 409},
        AdditionRow{"outside_private_hub", {Priv, In, Subject::Other, A, PrivateHubOut, Out}, 409},
        AdditionRow{"already_in", {Priv, In, Subject::Other, M, PublicHubOut, In}, 409},
        AdditionRow{"by_non_member", {Priv, Out, Subject::Other, M, PublicHubOut, Out}, 403},
        AdditionRow{"joining_public", {Pub, Out, Subject::Self, M, PublicHubOut, Out}, 0},
        AdditionRow{"joining_private", {Priv, Out, Subject::Self, M, PublicHubOut, Out}, 403},
        AdditionRow{"direct_conversation", {Dm, In, Subject::Other, M, std::nullopt, Out}, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// The creator must see the hub: a guest must be in a public hub, and even an owner outside a
// private hub gets 404.
TEST(ChannelRules, AnyoneWhoSeesTheHubCreatesChannelsInIt) {
  EXPECT_EQ(status_of(can_create_channel(G, PublicHubIn)), 0);
  EXPECT_EQ(status_of(can_create_channel(M, PublicHubOut)), 0);
  EXPECT_EQ(status_of(can_create_channel(G, PublicHubOut)), 404);
  EXPECT_EQ(status_of(can_create_channel(O, PrivateHubOut)), 404);
}

// Leaving a channel one is not in is a 409 conflict, and direct conversations cannot be left at
// all (400).
TEST(ChannelRules, LeavingNeedsMembershipAndIsNotForConversations) {
  EXPECT_EQ(status_of(can_leave_channel(Priv, In)), 0);
  EXPECT_EQ(status_of(can_leave_channel(Pub, Out)), 409);
  EXPECT_EQ(status_of(can_leave_channel(Dm, In)), 400);
}

// Arguments are the kind, the mover's membership, the mover's role, and the destination hub as the
// mover sees it. The mover must be in the channel (403) and see the destination (404).
TEST(ChannelRules, MembersMoveChannelsToHubsTheySee) {
  EXPECT_EQ(status_of(can_move_channel(Pub, In, M, PrivateHubIn)), 0);
  EXPECT_EQ(status_of(can_move_channel(Pub, In, M, PrivateHubOut)), 404);
  EXPECT_EQ(status_of(can_move_channel(Pub, In, G, PublicHubOut)), 404);
  EXPECT_EQ(status_of(can_move_channel(Pub, Out, O, PublicHubOut)), 403);
  EXPECT_EQ(status_of(can_move_channel(Dm, In, O, PublicHubOut)), 400);
}

// Either Creator flag alone lets a member or a guest clear the banner; owners and admins need
// neither.
TEST(ChannelRules, BannerComesDownByItsAuthorTheCreatorOrAManager) {
  constexpr auto Made = Authorship::Creator, Other = Authorship::NotCreator;
  EXPECT_EQ(status_of(can_clear_banner(M, Made, Other)), 0);
  EXPECT_EQ(status_of(can_clear_banner(G, Other, Made)), 0);
  EXPECT_EQ(status_of(can_clear_banner(A, Other, Other)), 0);
  EXPECT_EQ(status_of(can_clear_banner(O, Other, Other)), 0);
  EXPECT_EQ(status_of(can_clear_banner(M, Other, Other)), 403);
  EXPECT_EQ(status_of(can_clear_banner(G, Other, Other)), 403);
}

TEST(ChannelRules, TopicsAndSettings) {
  EXPECT_EQ(status_of(can_set_topic(Pub)), 0);
  EXPECT_EQ(status_of(can_set_topic(Dm)), 400);
  EXPECT_EQ(status_of(can_change_channel_settings(In)), 0);
  EXPECT_EQ(status_of(can_change_channel_settings(Out)), 403);
  // The three levels shown are accepted; an unknown level such as "loud" is refused with 400.
  for (const char* level : {"all", "mentions", "none"}) EXPECT_TRUE(check_notify_level(level));
  EXPECT_EQ(check_notify_level("loud").refusal().status, 400);
}

// A guest is a valid other side. A conversation with oneself is refused with 400, and one with
// someone who has no role in the space gets 404.
TEST(ChannelRules, DirectConversationsAreWithSomeoneElseInTheSpace) {
  EXPECT_EQ(status_of(can_open_direct_conversation(Subject::Other, G)), 0);
  EXPECT_EQ(status_of(can_open_direct_conversation(Subject::Self, M)), 400);
  EXPECT_EQ(status_of(can_open_direct_conversation(Subject::Other, std::nullopt)), 404);
}

}  // namespace
}  // namespace banterly::chat::rules
