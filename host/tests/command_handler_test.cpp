/*
 * Tests handle_command's dispatch. Only exact command names are handled. A bad or missing argument
 * answers an error naming both the argument and the command. oauth_listen answers a port at once
 * and emits one event later. The invoke helpers record the responder's result, so a test can tell
 * a declined command from an answered one.
 */
#include "command_handler.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "fake_app.hpp"
#include "private_session.hpp"

namespace banterly {
namespace {

struct Answer {
  bool handled = false;
  std::optional<hearthkit::CommandResult> result;
};

// The caller is window "main" with the flag true; result stays empty unless the responder was
// called.
Answer invoke(const std::string& name, hearthkit::Json args, testing::FakeApp& app) {
  Answer answer;
  hearthkit::Responder responder([&](hearthkit::CommandResult r) { answer.result = std::move(r); });
  answer.handled = handle_command({name, std::move(args), {"main", true}}, app, responder);
  return answer;
}

Answer invoke(const std::string& name, hearthkit::Json args) {
  testing::FakeApp app;
  return invoke(name, std::move(args), app);
}

TEST(HandleCommandTest, DeclinesEveryOtherNameWithoutAnswering) {
  // Each name differs from a handled one by case or separator, or is unknown; none may be handled
  // or answered.
  for (const char* name :
       {"Secret_get", "SECRET_GET", "secret_list", "oauth-listen", "", "plugin:window|close"}) {
    SCOPED_TRACE(name);
    const auto answer = invoke(name, {{"key", "k"}});
    EXPECT_FALSE(answer.handled);
    EXPECT_FALSE(answer.result.has_value());
  }
}

struct ArgumentCase {
  const char* command;
  hearthkit::Json args;
  const char* argument;
};

class ArgumentErrorTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentErrorTest, NamesTheArgumentAndTheCommand) {
  const auto& c = GetParam();
  const auto answer = invoke(c.command, c.args);
  ASSERT_TRUE(answer.handled);
  ASSERT_TRUE(answer.result.has_value());
  ASSERT_FALSE(answer.result->ok());
  const std::string& message = answer.result->error().message;
  // Both names must appear in backticks, e.g. `key` and `secret_get`.
  EXPECT_NE(message.find(std::string("`") + c.argument + "`"), std::string::npos) << message;
  EXPECT_NE(message.find(std::string("`") + c.command + "`"), std::string::npos) << message;
}

// None of these reach the keychain: the arguments are checked before the command runs.
INSTANTIATE_TEST_SUITE_P(
    Commands, ArgumentErrorTest,
    ::testing::Values(ArgumentCase{"secret_get", hearthkit::Json(nullptr), "key"},
                      ArgumentCase{"secret_get", hearthkit::Json::object(), "key"},
                      ArgumentCase{"secret_get", {{"Key", "k"}}, "key"},
                      ArgumentCase{"secret_delete", {{"key", 7}}, "key"},
                      ArgumentCase{"secret_set", {{"value", "v"}}, "key"},
                      ArgumentCase{"secret_set", {{"key", "k"}, {"value", 42}}, "value"},
                      ArgumentCase{"secret_set", {{"key", "k"}}, "value"},
                      ArgumentCase{"secret_set", {{"key", "k"}, {"value", nullptr}}, "value"}));

TEST(HandleCommandTest, OauthListenTakesNoArgumentsAndAnswersAPort) {
  testing::FakeApp app;
  // The extra argument must not make the command fail.
  const auto answer = invoke("oauth_listen", {{"ignored", true}}, app);
  ASSERT_TRUE(answer.handled);
  ASSERT_TRUE(answer.result.has_value() && answer.result->ok());
  EXPECT_TRUE(answer.result->value().is_number_integer());
  // Let the listener thread end rather than wait out its five minutes.
  testing::capture("curl -s -o /dev/null http://127.0.0.1:" +
                   std::to_string(answer.result->value().get<int>()) + "/auth/callback");
  // Waiting for the emitted event keeps the listener thread from outliving the FakeApp.
  EXPECT_EQ(app.wait_for_events(1).size(), 1U);
}

}  // namespace
}  // namespace banterly
