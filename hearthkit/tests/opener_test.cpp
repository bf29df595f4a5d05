/*
 * Tests OpenerService with a RecordingLauncher that records each URI or path and succeeds at once.
 * open_url forwards http, https, mailto and tel URLs. It refuses file, javascript and ftp URLs, a
 * bare path and a custom scheme, with a message naming the URL. reveal_item_in_dir forwards only
 * absolute paths that exist.
 */
#include "hearthkit/services/opener.hpp"

#include <gtest/gtest.h>

#include "fake_app.hpp"

namespace hearthkit {
namespace {

class RecordingLauncher final : public DesktopLauncher {
 public:
  // Completes synchronously so that testing::call sees the answer before it returns.
  void open_uri(const std::string& uri, std::function<void(Status)> done) override {
    opened.push_back(uri);
    done(success());
  }
  void reveal(const std::string& path, std::function<void(Status)> done) override {
    revealed.push_back(path);
    done(success());
  }
  std::vector<std::string> opened;
  std::vector<std::string> revealed;
};

class OpenerScope : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(OpenerScope, OpensOnlyUrlsInScope) {
  auto launcher = std::make_unique<RecordingLauncher>();
  auto* seen = launcher.get();
  OpenerService opener(std::move(launcher));
  testing::FakeApp app;
  auto answer = testing::call(opener, app, "open_url", {{"url", GetParam().first}});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->ok(), GetParam().second);
  // A refused URL must not reach the launcher at all.
  EXPECT_EQ(seen->opened.size(), GetParam().second ? 1U : 0U);
  if (!GetParam().second) {
    EXPECT_EQ(answer->error().message, "Not allowed to open url " + std::string(GetParam().first));
  }
}

INSTANTIATE_TEST_SUITE_P(Urls, OpenerScope,
                         ::testing::Values(std::pair{"https://banterly.example/x", true},
                                           std::pair{"http://example.com", true},
                                           std::pair{"mailto:a@b.example", true},
                                           std::pair{"tel:+4412345", true},
                                           std::pair{"file:///etc/passwd", false},
                                           std::pair{"javascript:alert(1)", false},
                                           std::pair{"ftp://example.com", false},
                                           std::pair{"/home/user/file.txt", false},
                                           std::pair{"banterly-desktop://auth/callback", false}));

TEST(OpenerService, RevealsOnlyExistingAbsolutePaths) {
  auto launcher = std::make_unique<RecordingLauncher>();
  auto* seen = launcher.get();
  OpenerService opener(std::move(launcher));
  testing::FakeApp app;
  // Relies on /etc/hostname existing on the test machine. A relative path, a missing file and a
  // missing `path` argument are all refused, so only the first path reaches the launcher.
  EXPECT_TRUE(testing::call(opener, app, "reveal_item_in_dir", {{"path", "/etc/hostname"}})->ok());
  EXPECT_FALSE(testing::call(opener, app, "reveal_item_in_dir", {{"path", "etc/hostname"}})->ok());
  EXPECT_FALSE(testing::call(opener, app, "reveal_item_in_dir", {{"path", "/no/such/file"}})->ok());
  EXPECT_FALSE(testing::call(opener, app, "reveal_item_in_dir", Json::object())->ok());
  EXPECT_EQ(seen->revealed, std::vector<std::string>{"/etc/hostname"});
}

}  // namespace
}  // namespace hearthkit
