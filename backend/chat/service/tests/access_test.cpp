#include "chat/service/access.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "backend/db/sql_store.hpp"
#include "chat/messages/message_store.hpp"
#include "chat/rules/channel_rules.hpp"
#include "test_database.hpp"

namespace banterly::chat {
namespace {

// One person and one channel in a given standing: role in the space (empty: not in it), the
// channel's hub (none, public or private) and whether they were added to it, the channel's kind
// and whether they belong to it.
struct Standing {
  const char* role;
  const char* hub;
  bool in_hub;
  const char* kind;
  bool in_channel;
};

std::string describe(const Standing& s) {
  return std::string("role=") + (*s.role ? s.role : "none") + " hub=" + s.hub +
         (s.in_hub ? "(added)" : "") + " kind=" + s.kind + (s.in_channel ? "(member)" : "");
}

// Builds every standing in one space; each gets its own person, hub and channel.
class ReadAccess : public testing::Test {
 protected:
  /// The store these cases run on.
  virtual db::Dialect dialect() const { return db::Dialect::Sqlite; }

  void SetUp() override {
    BANTERLY_SKIP_WITHOUT(dialect());
    database_.emplace(dialect(), dir_.path());
    store_ = std::make_unique<db::SqlStore>(database_->target());
    store_->insert_user({"owner", "owner@x.test", {}, {}, {}, "email", {}, {}, {}, "t", "t"});
    store_->insert_space({"s", "S", "forest", std::nullopt, "owner", "t"});
    store_->insert_space_member("s", "owner", "owner");
  }

  // Sets up one standing and yields (person id, channel id).
  std::pair<std::string, std::string> make(const Standing& s) {
    auto n = std::to_string(next_++);
    auto user = "u" + n, hub = "h" + n, channel = "c" + n;
    store_->insert_user({user, user + "@x.test", {}, {}, {}, "email", {}, {}, {}, "t", "t"});
    if (*s.role) store_->insert_space_member("s", user, s.role);
    std::optional<std::string> hub_id;
    if (std::string(s.hub) != "none") {
      store_->insert_hub({hub, "s", "Hub " + n, s.hub, std::nullopt, "owner", "t"});
      if (s.in_hub) store_->insert_hub_member(hub, user);
      hub_id = hub;
    }
    store_->insert_channel({channel, "s", hub_id, s.kind, "c" + n, std::nullopt,
                            std::string(s.kind) == "dm" ? std::optional("k" + n) : std::nullopt,
                            "owner", "t"});
    if (s.in_channel) store_->insert_channel_member(channel, user);
    return {user, channel};
  }

  bool rules_say(const std::string& user, const std::string& channel) {
    return store_->read([&](db::Database& db) {
      auto facts = channel_facts(db, channel, user);
      return rules::can_read_channel(facts->role, facts->view);
    });
  }

  testing_support::TempDir dir_{"chat-access"};
  std::optional<testing_support::TestDatabase> database_;
  std::unique_ptr<db::SqlStore> store_;
  int next_ = 0;
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Every query that decides reading, notifying or delivering uses the one SQL definition; the
// chat calls ask the rules. All must give the same answer in every standing. Each person is
// mentioned in a message of their channel (someone outside the space can't be), which adds them
// to a private channel exactly when they may become its member, and has a notification there.
// Regression test for #13: the message calls' own copies let a member of a private channel read
// it without seeing its hub, and a mention added people who can't see the hub.
class EveryStore : public ReadAccess, public testing::WithParamInterface<db::Dialect> {
 protected:
  db::Dialect dialect() const override { return GetParam(); }
};

TEST_P(EveryStore, EveryQueryAgreesWithTheRulesInEveryStanding) {
  messages::MessageStore messages(store_->pool());
  struct Case {
    Standing standing;
    std::string user, channel;
    messages::SendOutcome sent;
  };
  std::vector<Case> cases;
  for (const char* role : {"owner", "admin", "member", "guest", ""}) {
    for (const char* hub : {"none", "public", "private"}) {
      for (bool in_hub : {false, true}) {
        if (std::string(hub) == "none" && in_hub) continue;
        for (const char* kind : {"public", "private", "dm"}) {
          for (bool in_channel : {false, true}) {
            Standing s{role, hub, in_hub, kind, in_channel};
            auto [user, channel] = make(s);
            std::vector<std::string> mentions;
            if (*role) mentions.push_back(user);
            auto sent = messages.send({channel,
                                       "owner",
                                       "needle",
                                       std::nullopt,
                                       std::nullopt,
                                       std::nullopt,
                                       mentions,
                                       {},
                                       "2030-01-01T09:00:00.000Z"});
            ASSERT_TRUE(sent) << describe(s);
            cases.push_back({s, user, channel, *sent});
          }
        }
      }
    }
  }
  // Every person gets a notification of their channel, whether or not the send made one.
  {
    auto raw_owner = db::open_database(database_->target());
    auto& raw = *raw_owner;
    for (const auto& c : cases) {
      raw.prepare(
             "INSERT INTO notification (id, user_id, kind, space_id, channel_id, message_id, "
             "actor_id, created_at) SELECT ?1, ?2, 'mention', 's', ?3, ?4, 'owner', ?5 "
             "WHERE NOT EXISTS (SELECT 1 FROM notification WHERE user_id = ?2)")
          .bind_all({"n-" + c.user, c.user, c.channel, c.sent.message["id"].get<std::string>(),
                     "2030-01-01T09:00:00.000Z"})
          .run();
    }
  }
  std::vector<std::string> digested;
  for (const auto& e :
       messages.take_digests("2031-01-01T00:00:00.000Z", "2030-12-31T00:00:00.000Z"))
    digested.push_back(e.to);

  for (const auto& c : cases) {
    const auto& user = c.user;
    const auto& channel = c.channel;
    SCOPED_TRACE(describe(c.standing));
    const bool reads = rules_say(user, channel);
    EXPECT_EQ(store_->can_read_channel(user, channel), reads) << "topic joins";

    rest::TableQuery q;
    q.columns = {"id"};
    q.where.children.push_back({rest::Condition::Kind::Leaf, {"channel_id", "eq", {channel}}, {}});
    auto rows = store_->read_messages(q, user);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), reads ? 1u : 0u) << "table reads";
    // A read that names no channel takes the other form of the check.
    rest::TableQuery by_id;
    by_id.columns = {"id"};
    by_id.where.children.push_back(
        {rest::Condition::Kind::Leaf, {"id", "eq", {c.sent.message["id"].get<std::string>()}}, {}});
    auto found = store_->read_messages(by_id, user);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), reads ? 1u : 0u) << "table reads by message id";
    db::SearchArgs search;
    search.space_id = "s";
    search.query = "needle";
    search.conversation_id = channel;
    EXPECT_EQ(store_->search_messages(search, user).size(), reads ? 1u : 0u) << "search";

    EXPECT_EQ(contains(messages.readers(channel), user), reads) << "activity events";
    EXPECT_EQ(contains(messages.readers(channel, "s")->ids, user), reads)
        << "activity events of a send";
    bool notified = std::any_of(c.sent.notified.begin(), c.sent.notified.end(),
                                [&](const auto& n) { return n.user_id == user; });
    EXPECT_EQ(notified, reads) << "notifications of a send";
    bool emailed = std::any_of(c.sent.emails.begin(), c.sent.emails.end(),
                               [&](const auto& e) { return e.to == user + "@x.test"; });
    EXPECT_EQ(emailed, reads) << "e-mails of a send";
    EXPECT_EQ(contains(c.sent.added_to_channel, user),
              reads && std::string(c.standing.kind) == "private" && !c.standing.in_channel)
        << "added by a mention";
    std::optional<std::pair<std::string, std::string>> next;
    EXPECT_EQ(messages.notifications(user, std::nullopt, 10, next).size(), reads ? 1u : 0u)
        << "inbox";
    EXPECT_EQ(messages.unread_notifications(user), reads ? 1 : 0) << "inbox count";
    EXPECT_EQ(contains(digested, user + "@x.test"), reads) << "digest";
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, testing_support::dialects(),
                         testing_support::dialect_name);

struct Expectation {
  Standing standing;
  bool readable;
};

class ReadAccessCases : public ReadAccess, public testing::WithParamInterface<Expectation> {};

TEST_P(ReadAccessCases, StoreAndRulesGiveTheExpectedAnswer) {
  const auto& e = GetParam();
  auto [user, channel] = make(e.standing);
  SCOPED_TRACE(describe(e.standing));
  EXPECT_EQ(store_->can_read_channel(user, channel), e.readable);
  EXPECT_EQ(rules_say(user, channel), e.readable);
}

INSTANTIATE_TEST_SUITE_P(
    Standings, ReadAccessCases,
    testing::Values(
        // Guests read only inside hubs they were added to, even as members of a private
        // channel whose hub they were taken out of.
        Expectation{{"guest", "public", false, "private", true}, false},
        Expectation{{"guest", "private", false, "private", true}, false},
        Expectation{{"guest", "public", false, "public", false}, false},
        Expectation{{"guest", "public", true, "public", false}, true},
        Expectation{{"guest", "private", true, "private", true}, true},
        Expectation{{"guest", "none", false, "public", true}, false},
        // A member of a private channel in a private hub they no longer see cannot read it.
        Expectation{{"member", "private", false, "private", true}, false},
        Expectation{{"member", "public", false, "public", false}, true},
        Expectation{{"member", "public", false, "private", false}, false},
        Expectation{{"admin", "private", false, "public", false}, false},
        // Direct conversations: their members, whatever the hubs.
        Expectation{{"guest", "none", false, "dm", true}, true},
        Expectation{{"owner", "none", false, "dm", false}, false},
        // Someone no longer in the space reads nothing.
        Expectation{{"", "public", true, "public", true}, false},
        Expectation{{"", "none", false, "dm", true}, false}));

}  // namespace
}  // namespace banterly::chat
