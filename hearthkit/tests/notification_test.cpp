/*
 * Tests NotificationService and WindowService's badge operation through testing::call with fake
 * back ends. FakeNotifier answers availability from a fixed flag, and it numbers shown
 * notifications 1, 2, 3 in order. The permission operations follow whether a server answers.
 * parse_notification reads the title and body either from an `options` object or from the
 * arguments themselves. The service keeps each shown id as active until it is removed.
 */
#include "hearthkit/services/notification.hpp"

#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "hearthkit/services/window.hpp"

namespace hearthkit {
namespace {

class FakeNotifier final : public Notifier {
 public:
  explicit FakeNotifier(bool up) : up_(up) {}
  // Answers synchronously, which testing::call needs because it reads the answer as soon as handle
  // returns.
  void available(std::function<void(bool)> done) override { done(up_); }
  void show(const NotificationRequest& request,
            std::function<void(Result<std::uint32_t>)> done) override {
    // With no server, showing fails with "no server" and nothing is recorded.
    if (!up_) return done(Error{"no server"});
    shown.push_back(request);
    // Ids are the count of shown requests, so the third notification shown gets id 3.
    done(static_cast<std::uint32_t>(shown.size()));
  }
  void close(std::uint32_t id) override { closed.push_back(id); }
  std::vector<NotificationRequest> shown;
  std::vector<std::uint32_t> closed;

 private:
  bool up_;
};

struct Permission {
  bool server;
  const char* operation;
  Json answer;
};

class NotificationPermission : public ::testing::TestWithParam<Permission> {};

TEST_P(NotificationPermission, FollowsWhetherAServerAnswers) {
  NotificationService service(std::make_unique<FakeNotifier>(GetParam().server));
  testing::FakeApp app;
  auto answer = testing::call(service, app, GetParam().operation);
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ(answer->value(), GetParam().answer);
}

// A reachable server reads as true or "granted" and a missing one as false or "denied";
// request_permission reports the same state as permission_state.
INSTANTIATE_TEST_SUITE_P(States, NotificationPermission,
                         ::testing::Values(Permission{true, "is_permission_granted", true},
                                           Permission{false, "is_permission_granted", false},
                                           Permission{true, "permission_state", "granted"},
                                           Permission{false, "permission_state", "denied"},
                                           Permission{true, "request_permission", "granted"},
                                           Permission{false, "request_permission", "denied"}));

class NotificationArguments : public ::testing::TestWithParam<std::pair<Json, const char*>> {};

TEST_P(NotificationArguments, AreReadOrRefused) {
  auto request = parse_notification(GetParam().first);
  if (GetParam().second == nullptr) {
    ASSERT_TRUE(request.ok()) << request.error().message;
    // Both accepted forms, nested under `options` and flat, carry the title shown here.
    EXPECT_EQ(request->title, "Banterly");
  } else {
    ASSERT_FALSE(request.ok());
    EXPECT_EQ(request.error().message, GetParam().second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Args, NotificationArguments,
    ::testing::Values(
        std::pair{Json{{"options", {{"title", "Banterly"}, {"body", "New message"}}}}, nullptr},
        std::pair{Json{{"title", "Banterly"}}, nullptr},
        std::pair{Json{{"options", {{"body", "x"}}}}, "a notification needs a `title` text"},
        std::pair{Json{{"options", {{"title", 3}}}}, "the notification's `title` is not a text"},
        std::pair{Json{{"options", {{"title", "t"}, {"body", false}}}},
                  "the notification's `body` is not a text"},
        std::pair{Json{{"options", "t"}}, "a notification must be an object"}));

TEST(NotificationService, TracksShownNotificationsUntilRemoved) {
  auto notifier = std::make_unique<FakeNotifier>(true);
  auto* server = notifier.get();
  NotificationService service(std::move(notifier));
  testing::FakeApp app;
  ASSERT_TRUE(testing::call(service, app, "notify", {{"options", {{"title", "a"}}}})->ok());
  ASSERT_TRUE(
      testing::call(service, app, "batch",
                    {{"notifications", {{{"title", "b"}}, {{"title", "c"}, {"body", "d"}}}}})
          ->ok());
  // One notify plus a batch of two makes three shown, with ids 1 to 3.
  EXPECT_EQ(server->shown.size(), 3U);
  EXPECT_EQ(testing::call(service, app, "get_active")->value().size(), 3U);
  ASSERT_TRUE(testing::call(service, app, "remove_active",
                            {{"notifications", Json::array({Json{{"id", 2}}})}})
                  ->ok());
  // Removing id 2 closes exactly that notification on the server and leaves two active.
  EXPECT_EQ(server->closed, std::vector<std::uint32_t>{2});
  EXPECT_EQ(testing::call(service, app, "get_active")->value().size(), 2U);
  EXPECT_EQ(testing::call(service, app, "get_pending")->value(), Json::array());
}

TEST(NotificationService, ReportsAMissingServerWhenShowing) {
  NotificationService service(std::make_unique<FakeNotifier>(false));
  testing::FakeApp app;
  // The notifier's error message reaches the caller unchanged.
  EXPECT_EQ(testing::call(service, app, "notify", {{"options", {{"title", "a"}}}})->error().message,
            "no server");
}

class RecordingBadge final : public LauncherBadge {
 public:
  // Records every count passed on; nullopt stands for clearing the badge.
  void set_count(std::optional<std::int64_t> count) override { counts.push_back(count); }
  std::vector<std::optional<std::int64_t>> counts;
};

TEST(WindowService, SetsAndClearsTheBadge) {
  auto badge = std::make_unique<RecordingBadge>();
  auto* seen = badge.get();
  WindowService window(std::move(badge));
  testing::FakeApp app;
  EXPECT_TRUE(testing::call(window, app, "set_badge_count", {{"value", 4}})->ok());
  EXPECT_TRUE(testing::call(window, app, "set_badge_count", {{"value", nullptr}})->ok());
  EXPECT_TRUE(testing::call(window, app, "set_badge_count", {{"value", 0}})->ok());
  EXPECT_FALSE(testing::call(window, app, "set_badge_count", {{"value", -1}})->ok());
  EXPECT_FALSE(testing::call(window, app, "set_badge_count", {{"value", "3"}})->ok());
  // 4 is set, while null and 0 both clear the badge as nullopt; -1 and the text "3" are refused
  // and never reach it.
  EXPECT_EQ(seen->counts,
            (std::vector<std::optional<std::int64_t>>{4, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace hearthkit
