/*
 * Tests message rules. parse_emphasis splits a leading "!" or "!!" from the body, and
 * stored_emphasis downgrades banners in threads. Body length is counted in UTF-16 units against a
 * 10000 limit. Id lists are validated and de-duplicated with per-call size limits, and mentions
 * are checked against a membership predicate. Edit and delete permissions depend on authorship,
 * the author's role and whether the message is already deleted.
 */
#include "chat/rules/message_rules.hpp"

#include <gtest/gtest.h>

#include <set>

#include "test_support.hpp"

namespace banterly::chat::rules {
namespace {

constexpr Role O = Role::Owner, A = Role::Admin, M = Role::Member, G = Role::Guest;
using E = Emphasis;

struct EmphasisRow {
  const char* text;
  Emphasis emphasis;
  const char* body;
};

class EmphasisPrefix : public testing::TestWithParam<EmphasisRow> {};

TEST_P(EmphasisPrefix, SplitsThePrefixFromTheBody) {
  const auto& r = GetParam();
  // The extra parentheses keep the brace initialiser's comma out of the macro's argument list.
  // EmphasisSplit needs operator== for this comparison.
  EXPECT_EQ(parse_emphasis(r.text), (EmphasisSplit{r.emphasis, r.body}));
}

// "!!" or "!" at the very start, then optional spaces or tabs, then a visible character, gives
// Banner or Highlight; the prefix and that white space are dropped and later lines are kept. Three
// marks, "!=", a newline after the prefix, or nothing visible after it gives None with the text
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    EmphasisRules, EmphasisPrefix,
    testing::Values(EmphasisRow{"!! Launch at 3", E::Banner, "Launch at 3"},
                    EmphasisRow{"!!Launch", E::Banner, "Launch"},
                    EmphasisRow{"! look", E::Highlight, "look"},
                    EmphasisRow{"!\t \tlook", E::Highlight, "look"},
                    EmphasisRow{"!look\nmore lines\n", E::Highlight, "look\nmore lines\n"},
                    EmphasisRow{"!!! wow", E::None, "!!! wow"},
                    EmphasisRow{"!= x", E::None, "!= x"}, EmphasisRow{"!!= x", E::None, "!!= x"},
                    EmphasisRow{"!", E::None, "!"}, EmphasisRow{"!!", E::None, "!!"},
                    EmphasisRow{"! ", E::None, "! "},
                    EmphasisRow{"!\nsecond line", E::None, "!\nsecond line"},
                    EmphasisRow{"! \nsecond line", E::None, "! \nsecond line"},
                    // A no-break space is white space, not a visible character.
                    EmphasisRow{"!\u00a0x", E::None, "!\u00a0x"},
                    EmphasisRow{"!\u00e9t\u00e9", E::Highlight, "\u00e9t\u00e9"},
                    EmphasisRow{" ! x", E::None, " ! x"},
                    EmphasisRow{"hello !", E::None, "hello !"}, EmphasisRow{"", E::None, ""}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// Only a banner changes with place. None has no name, so emphasis_name returns nullopt for it.
TEST(EmphasisRules, ABannerInAThreadIsStoredAsAHighlight) {
  EXPECT_EQ(stored_emphasis(E::Banner, Place::Thread), E::Highlight);
  EXPECT_EQ(stored_emphasis(E::Banner, Place::Channel), E::Banner);
  EXPECT_EQ(stored_emphasis(E::Highlight, Place::Thread), E::Highlight);
  EXPECT_EQ(stored_emphasis(E::None, Place::Thread), E::None);
  EXPECT_EQ(emphasis_name(E::Banner), "banner");
  EXPECT_EQ(emphasis_name(E::Highlight), "highlight");
  EXPECT_EQ(emphasis_name(E::None), std::nullopt);
}

// Builds n copies of piece, for bodies at and past the length limit.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

struct BodyRow {
  const char* name;
  std::string body;
  std::size_t attachments;
  int status;
};

class MessageBody : public testing::TestWithParam<BodyRow> {};

TEST_P(MessageBody, CountsAsTheComposerCounts) {
  const auto& r = GetParam();
  EXPECT_EQ(status_of(check_message_body(r.body, r.attachments)), r.status);
}

// 10000 accented letters are 20000 UTF-8 bytes yet pass, so the limit counts UTF-16 units, not
// bytes. A blank body is refused without attachments, while an empty body with one attachment
// passes.
INSTANTIATE_TEST_SUITE_P(
    MessageRules, MessageBody,
    testing::Values(BodyRow{"ascii_at_limit", repeat("a", 10000), 0, 0},
                    BodyRow{"ascii_over_limit", repeat("a", 10001), 0, 400},
                    // An emoji outside the basic plane is two UTF-16 units.
                    BodyRow{"emoji_at_limit", repeat("\U0001F600", 5000), 0, 0},
                    BodyRow{"emoji_over_limit", repeat("\U0001F600", 5000) + "a", 0, 400},
                    // Accented letters are one unit though two UTF-8 bytes.
                    BodyRow{"accents_at_limit", repeat("\u00e9", 10000), 0, 0},
                    BodyRow{"blank_without_files", " \n\t", 0, 400},
                    BodyRow{"empty_with_a_file", "", 1, 0}, BodyRow{"text", "hello", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// check_edited_body takes no attachment count, so a blank edit is always refused, with the same
// length message as new messages.
TEST(MessageRules, EditedTextMustStayNonBlank) {
  EXPECT_EQ(status_of(check_edited_body("fixed")), 0);
  EXPECT_EQ(error_of(check_edited_body("  ")), "A message can't be empty.");
  EXPECT_EQ(error_of(check_edited_body(repeat("b", 10001))),
            "Messages can be up to 10000 characters.");
}

// Two well-formed ids for the id and mention tests.
const std::string kAnn = "0d9c1f7e-3b1a-4c55-9a43-51f0c2d7e8aa";
const std::string kBo = "7f3e2a10-9b8c-4d7e-8f60-1a2b3c4d5e6f";

// JSON null gives an empty list. Repeats are dropped, keeping first-seen order, so {first, second,
// first} becomes {first, second}. A non-array, a non-string element, a malformed id or an empty
// string all get the same message naming the field.
TEST(MessageRules, IdListsAreListsOfIdsWithoutRepeats) {
  EXPECT_TRUE(check_ids(nullptr, "mentionUserIds")->empty());
  auto ids = check_ids(nlohmann::json::array({kAnn, kBo, kAnn}), "mentionUserIds");
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<std::string>{kAnn, kBo}));
  for (const auto& bad : {nlohmann::json("x"), nlohmann::json::array({1}),
                          nlohmann::json::array({"not-an-id"}), nlohmann::json::array({""})}) {
    auto checked = check_ids(bad, "mentionUserIds");
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.refusal(), bad_request("mentionUserIds must be a list of ids."));
  }
}

// Builds n distinct well-formed ids, the last group being i zero-padded to 12 digits. For i = 7
// that is "00000000-0000-4000-8000-000000000007". The 37-byte buffer holds the 36 characters plus
// the terminator.
nlohmann::json numbered_ids(int n) {
  nlohmann::json ids = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    ids.push_back(id);
  }
  return ids;
}

// Ten ids are accepted and eleven refused.
TEST(MessageRules, AMessageCarriesAtMostTenFiles) {
  EXPECT_TRUE(check_attachment_ids(numbered_ids(10)));
  EXPECT_EQ(check_attachment_ids(numbered_ids(11)).refusal().error,
            "A message can carry up to 10 files.");
}

TEST(MessageRules, AProfilesCallAsksForAtMostAHundredPeople) {
  EXPECT_TRUE(check_profile_ids(numbered_ids(100)));
  EXPECT_EQ(check_profile_ids(numbered_ids(101)).refusal().status, 400);
  // Repeats do not count against the limit.
  auto twice = numbered_ids(100);
  twice.push_back(twice[0]);
  // 101 entries with one repeat pass, because the limit applies after repeats are dropped.
  EXPECT_TRUE(check_profile_ids(twice));
}

// check_mentions takes the ids and a predicate for space membership. Any id the predicate rejects
// makes the whole list a 400, and an empty list passes.
TEST(MessageRules, MentionsNamePeopleOfTheSpace) {
  std::set<std::string> space = {kAnn};
  auto in_space = [&](const std::string& id) { return space.count(id) > 0; };
  EXPECT_EQ(status_of(check_mentions({kAnn}, in_space)), 0);
  EXPECT_EQ(status_of(check_mentions({}, in_space)), 0);
  EXPECT_EQ(status_of(check_mentions({kAnn, kBo}, in_space)), 400);
}

TEST(MessageRules, OnlyTheAuthorEdits) {
  EXPECT_EQ(status_of(can_edit_message(Subject::Self, MessageState::Live)), 0);
  EXPECT_EQ(status_of(can_edit_message(Subject::Other, MessageState::Live)), 403);
  // Being the author is not enough once the message is deleted; that case is a 409.
  EXPECT_EQ(status_of(can_edit_message(Subject::Self, MessageState::Deleted)), 409);
}

struct DeleteRow {
  Role actor;
  Subject author;
  // nullopt is an author without a role in the space; the name generator calls such rows former
  // members.
  std::optional<Role> author_role;
  int status;
};

class MessageDeletion : public testing::TestWithParam<DeleteRow> {};

TEST_P(MessageDeletion, AuthorsAndManagersWithinTheRules) {
  const auto& r = GetParam();
  EXPECT_EQ(status_of(can_delete_message(r.actor, r.author, r.author_role, MessageState::Live)),
            r.status);
}

// Owners delete anyone's message. Admins delete any message except an owner's, including messages
// from authors without a role. Members and guests delete only their own.
INSTANTIATE_TEST_SUITE_P(
    MessageRules, MessageDeletion,
    testing::Values(DeleteRow{O, Subject::Other, O, 0}, DeleteRow{O, Subject::Other, M, 0},
                    DeleteRow{A, Subject::Other, O, 403}, DeleteRow{A, Subject::Other, A, 0},
                    DeleteRow{A, Subject::Other, G, 0},
                    DeleteRow{A, Subject::Other, std::nullopt, 0},
                    DeleteRow{M, Subject::Other, M, 403}, DeleteRow{G, Subject::Other, G, 403},
                    DeleteRow{M, Subject::Self, M, 0}, DeleteRow{G, Subject::Self, G, 0}),
    [](const auto& info) {
      const auto& r = info.param;
      std::string author = r.author == Subject::Self ? "own"
                           : r.author_role           ? name_of(*r.author_role) + "s"
                                                     : "former_members";
      // For example, an admin actor with a nullopt author role gives name_of(A) followed by
      // "_deletes_former_members".
      return name_of(r.actor) + "_deletes_" + author;
    });

TEST(MessageRules, ADeletedMessageIsNotDeletedAgain) {
  // The deleted-state check applies even to an owner deleting their own message.
  EXPECT_EQ(status_of(can_delete_message(O, Subject::Self, O, MessageState::Deleted)), 409);
}

}  // namespace
}  // namespace banterly::chat::rules
