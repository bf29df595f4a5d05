#include "chat/service/access.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "backend/db/sqlite_store.hpp"
#include "chat/rules/channel_rules.hpp"

namespace banterly::chat {
namespace {

class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() /
              ("chat-access-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  [[nodiscard]] std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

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
  void SetUp() override {
    store_ = std::make_unique<db::SqliteStore>(dir_.file("t.db"));
    store_->insert_user({"owner", "owner@x.test", {}, {}, {}, "email", {}, {}, {}, "t", "t"});
    store_->insert_space({"s", "S", "forest", std::nullopt, "owner", "t"});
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

  TempDir dir_;
  std::unique_ptr<db::SqliteStore> store_;
  int next_ = 0;
};

// The table reads, search and topic joins filter with the store's SQL; the chat calls ask the
// rules. Both must give the same answer in every standing.
TEST_F(ReadAccess, StoreFilterAgreesWithTheRulesInEveryStanding) {
  for (const char* role : {"owner", "admin", "member", "guest", ""}) {
    for (const char* hub : {"none", "public", "private"}) {
      for (bool in_hub : {false, true}) {
        if (std::string(hub) == "none" && in_hub) continue;
        for (const char* kind : {"public", "private", "dm"}) {
          for (bool in_channel : {false, true}) {
            Standing s{role, hub, in_hub, kind, in_channel};
            auto [user, channel] = make(s);
            SCOPED_TRACE(describe(s));
            EXPECT_EQ(store_->can_read_channel(user, channel), rules_say(user, channel));
          }
        }
      }
    }
  }
}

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
