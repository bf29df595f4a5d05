/*
 * Runs the keychain functions and the secrets commands against a private D-Bus session and
 * gnome-keyring daemon. The suite starts them once and all its tests share them. Results are
 * checked both through the code under test and through the secret-tool command line. Items persist
 * across tests in the suite, so each test uses its own account name. A death test runs in a child
 * process with a bare bus and no keyring.
 */
#include "secrets/keychain.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "command_handler.hpp"
#include "fake_app.hpp"
#include "private_session.hpp"

namespace banterly::secrets {
namespace {

using banterly::testing::capture;
using banterly::testing::PrivateBus;
using banterly::testing::PrivateKeyring;

constexpr const char* kService = "co.lumenfold.banterly";

// Number of items secret-tool finds for the service and account.
int items_for(const std::string& account) {
  // Errors are discarded so that a search finding nothing yields empty output, which counts as
  // zero.
  const std::string out = capture(std::string("secret-tool search --all service ") + kService +
                                  " account '" + account + "' 2>/dev/null");
  int count = 0;
  // Each item's block starts with a line beginning "[", so output "[a]…\n[b]…" has one "\n[" plus
  // the leading "[", giving 2.
  for (std::size_t at = out.find("\n["); at != std::string::npos; at = out.find("\n[", at + 1)) {
    ++count;
  }
  return count + (out.starts_with("[") ? 1 : 0);
}

class KeychainTest : public ::testing::Test {
 protected:
  // Started once per suite; a failed assertion here skips the suite's tests.
  static void SetUpTestSuite() {
    bus_ = std::make_unique<PrivateBus>();
    ASSERT_TRUE(bus_->ok()) << "dbus-daemon did not start";
    keyring_ = std::make_unique<PrivateKeyring>(*bus_);
    ASSERT_TRUE(keyring_->ready()) << "gnome-keyring-daemon did not take the secrets name";
  }
  static void TearDownTestSuite() {
    // The keyring is stopped before the bus it runs on, the reverse of the order they were started
    // in.
    keyring_.reset();
    bus_.reset();
  }

  static inline std::unique_ptr<PrivateBus> bus_;
  static inline std::unique_ptr<PrivateKeyring> keyring_;
};

TEST_F(KeychainTest, AValueWithAnEmojiReadsBackIdentical) {
  const Entry entry{kService, "session.0"};
  // Holds a two-byte accented letter and a four-byte emoji in UTF-8, so multi-byte text must
  // survive both our read and secret-tool's.
  const std::string value = "caf\xC3\xA9 \xF0\x9F\x94\x91 token";
  ASSERT_TRUE(write_password(entry, value).ok());
  const auto read = read_password(entry);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read.value(), value);
  EXPECT_EQ(capture(std::string("secret-tool lookup service ") + kService + " account session.0"),
            value);
}

TEST_F(KeychainTest, WritingTwiceLeavesOneItemWithTheSecondValue) {
  const Entry entry{kService, "overwrite"};
  ASSERT_TRUE(write_password(entry, "first").ok());
  ASSERT_TRUE(write_password(entry, "second").ok());
  EXPECT_EQ(read_password(entry).value(), "second");
  // Counting items shows the second write replaced the first rather than adding an item.
  EXPECT_EQ(items_for("overwrite"), 1);
}

TEST_F(KeychainTest, MissingItemsReadAsNothingAndDeleteAsSuccess) {
  const Entry entry{kService, "never-written"};
  const auto read = read_password(entry);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_FALSE(read.value().has_value());
  EXPECT_TRUE(delete_password(entry).ok());
}

TEST_F(KeychainTest, DeleteRemovesTheItem) {
  const Entry entry{kService, "to-delete"};
  ASSERT_TRUE(write_password(entry, "x").ok());
  ASSERT_TRUE(delete_password(entry).ok());
  EXPECT_FALSE(read_password(entry).value().has_value());
  EXPECT_EQ(items_for("to-delete"), 0);
}

TEST_F(KeychainTest, KeysOfOtherServicesAreSeparate) {
  ASSERT_TRUE(write_password({kService, "shared"}, "ours").ok());
  // The same account under another service must not shadow ours, since lookups match on both
  // attributes.
  ASSERT_TRUE(write_password({"some.other.app", "shared"}, "theirs").ok());
  EXPECT_EQ(read_password({kService, "shared"}).value(), "ours");
}

TEST_F(KeychainTest, BytesThatAreNotUtf8AreAnError) {
  // The octal escapes write bytes 0xFF and 0xFE, which cannot occur in UTF-8, followed by "ok".
  capture(std::string("printf '\\377\\376ok' | secret-tool store --label=foreign service ") +
          kService + " account foreign");
  ASSERT_EQ(items_for("foreign"), 1) << "secret-tool could not write the test item";
  const auto read = read_password({kService, "foreign"});
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "Data is not UTF-8 encoded");
}

TEST_F(KeychainTest, TheCommandsRoundTripThroughTheApplicationsService) {
  banterly::testing::FakeApp app;
  // A missing answer becomes an error, so .value() fails the check visibly instead of passing
  // silently.
  const auto run = [&](const std::string& name, hearthkit::Json args) {
    std::optional<hearthkit::CommandResult> result;
    hearthkit::Responder responder([&](hearthkit::CommandResult r) { result = std::move(r); });
    EXPECT_TRUE(handle_command({name, std::move(args), {"main", true}}, app, responder));
    return result.value_or(hearthkit::Error{"no answer"});
  };
  EXPECT_EQ(run("secret_get", {{"key", "cmd"}}).value(), hearthkit::Json(nullptr));
  // The extra argument is ignored, and the stored text keeps its accented letter.
  EXPECT_EQ(run("secret_set", {{"key", "cmd"}, {"value", "v\u00e9"}, {"extra", 1}}).value(),
            hearthkit::Json(nullptr));
  EXPECT_EQ(run("secret_get", {{"key", "cmd"}}).value(), "v\u00e9");
  EXPECT_EQ(capture(std::string("secret-tool lookup service ") + kService + " account cmd"),
            "v\u00e9");
  EXPECT_EQ(run("secret_delete", {{"key", "cmd"}}).value(), hearthkit::Json(nullptr));
  // Deleting a key that no longer exists still answers null.
  EXPECT_EQ(run("secret_delete", {{"key", "cmd"}}).value(), hearthkit::Json(nullptr));
  EXPECT_EQ(run("secret_get", {{"key", "cmd"}}).value(), hearthkit::Json(nullptr));
}

// Runs in a child process: the D-Bus connection is cached per process.
TEST(KeychainWithoutServiceDeathTest, ReportsTheSecretServiceMessage) {
  // The threadsafe style re-runs the test binary for the child, which then starts without a cached
  // connection.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 0 only if both calls failed, and stderr must show both messages, joined by
  // "|", each naming org.freedesktop.secrets.
  EXPECT_EXIT(
      {
        std::optional<hearthkit::Result<std::optional<std::string>>> read;
        std::optional<hearthkit::Status> write;
        {
          PrivateBus bare;
          read = read_password({kService, "anything"});
          write = write_password({kService, "anything"}, "x");
        }
        std::fprintf(stderr, "%s|%s", read->ok() ? "ok" : read->error().message.c_str(),
                     write->ok() ? "ok" : write->error().message.c_str());
        std::_Exit(read->ok() || write->ok() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "org.freedesktop.secrets.*\\|.*org.freedesktop.secrets");
}

}  // namespace
}  // namespace banterly::secrets
