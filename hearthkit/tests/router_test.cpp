/*
 * Tests the command dispatcher, the shell's glob rule, service-command name parsing and the
 * single-answer responder. DispatchTest sets up a fake app, a deep-link service and an event
 * service, and a permission table that grants only deep-link.get_current and event.listen to
 * window "main". It also sets up an application handler that answers only "echo". Each call() runs
 * dispatch with a fresh Outcome and returns whatever reached the responder. Together the cases fix
 * the order of the checks: remote content first, then grants, then whether any service or the
 * handler takes the name.
 */
#include "hearthkit/router.hpp"

#include <gtest/gtest.h>

#include "hearthkit/services/deep_link.hpp"
#include "hearthkit/services/events.hpp"

namespace hearthkit {
namespace {

// An application handle without windows that records emitted events.
class FakeApp final : public AppHandle {
 public:
  [[nodiscard]] const Context& context() const override { return context_; }
  // With no windows, every window lookup made through this fake yields null.
  WindowHandle* window(std::string_view) override { return nullptr; }
  std::vector<WindowHandle*> windows() override { return {}; }
  // Records the event, then at once hands each listener registered under that exact name the
  // payload serialised with dump(). Listeners therefore get JSON text, not a Json value.
  void emit(std::string_view event, const Json& payload) override {
    emitted.emplace_back(std::string(event), payload);
    for (auto& listener : listeners[std::string(event)]) listener(payload.dump());
  }
  void listen(std::string_view event, EventListener listener) override {
    listeners[std::string(event)].push_back(std::move(listener));
  }
  Service* service(std::string_view) override { return nullptr; }
  void exit(int) override {}

  // Events in the order emit was called. The deep-link test reads the first entry's name.
  std::vector<std::pair<std::string, Json>> emitted;
  std::map<std::string, std::vector<EventListener>> listeners;

 private:
  Context context_;
};

// The lambda keeps a pointer to this Outcome, so the Outcome must outlive every answer. call()
// relies on dispatch answering before it returns.
struct Outcome {
  std::optional<CommandResult> result;
  Responder responder() {
    return Responder([this](CommandResult r) { result = std::move(r); });
  }
};

class DispatchTest : public testing::Test {
 protected:
  DispatchTest() {
    services.push_back(std::make_unique<DeepLinkService>());
    services.push_back(std::make_unique<EventService>());
    // Each grant names a service, an operation and a window label. event.emit is deliberately
    // absent, so a test can show an existing operation being refused.
    permissions =
        PermissionTable({{"deep-link", "get_current", "main"}, {"event", "listen", "main"}});
    // Returning false tells dispatch that the handler does not know the name, which yields the
    // "not found" error. It returns true only after it has answered.
    handler = [](const Invocation& invocation, AppHandle&, const Responder& responder) {
      if (invocation.name != "echo") return false;
      auto text = string_argument(invocation, "text");
      if (!text) {
        responder.reject(text.error().message);
      } else {
        responder.resolve(*text);
      }
      return true;
    };
  }

  // The caller holds a window label and a flag. A false flag stands for remote content, as the
  // remote-content test shows.
  CommandResult call(std::string name, Json args, Caller caller = {"main", true}) {
    Outcome outcome;
    dispatch({std::move(name), std::move(args), std::move(caller)}, app, permissions, services,
             handler, outcome.responder());
    // Checks that dispatch answered before returning. Otherwise the function returns an Error so
    // that later assertions fail with a message rather than on an empty optional.
    EXPECT_TRUE(outcome.result.has_value());
    return outcome.result.value_or(Error{"no answer"});
  }

  FakeApp app;
  std::vector<std::unique_ptr<Service>> services;
  PermissionTable permissions;
  CommandHandler handler;
};

TEST_F(DispatchTest, ApplicationCommandsReachTheHandler) {
  // The extra argument shows that unknown arguments are ignored rather than refused.
  const auto result = call("echo", {{"text", "hi"}, {"extra", 1}});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), "hi");
}

TEST_F(DispatchTest, UnknownAndMiscasedNamesGetTheShellError) {
  // "Echo" shows that names are case-sensitive. "plugin:deep-link|" has an empty operation, so it
  // is not treated as a service command. It falls through to the handler and gets the same
  // not-found error.
  for (const char* name : {"Echo", "nothing", "plugin:deep-link|"}) {
    SCOPED_TRACE(name);
    const auto result = call(name, Json::object());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, std::string("command ") + name + " not found");
  }
}

TEST_F(DispatchTest, UngrantedServiceOperationsAreRefusedWhetherOrNotTheyExist) {
  // Grants are checked before any lookup, so an unknown service, an unknown operation and a real
  // but ungranted one all get the same refusal. Callers cannot learn which operations exist.
  for (const char* name : {"plugin:nothing|op", "plugin:deep-link|unknown", "plugin:event|emit"}) {
    SCOPED_TRACE(name);
    const auto result = call(name, Json::object());
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("not allowed on window \"main\""), std::string::npos);
  }
}

TEST_F(DispatchTest, GrantedOperationsThatNoServiceHandlesAreUnregistered) {
  // Once granted, the name passes the permission check and reaches the services. Neither service
  // handles it, so the answer is the plain not-found error.
  permissions = PermissionTable({{"deep-link", "unknown", "main"}, {"absent", "op", "main"}});
  for (const char* name : {"plugin:deep-link|unknown", "plugin:absent|op"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(name, Json::object()).error().message,
              std::string("command ") + name + " not found");
  }
}

TEST_F(DispatchTest, ApplicationCommandsAreRefusedToRemoteContent) {
  // Even on the granted window "main", a false flag keeps application commands away.
  const auto result = call("echo", {{"text", "hi"}}, {"main", false});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "command echo not allowed on remote content");
}

TEST_F(DispatchTest, ScopedArgumentsMustLieInsideTheScope) {
  permissions = PermissionTable({{"deep-link", "get_current", "main"}},
                                {{"deep-link", "get_current", "url", {"https://*"}}});
  EXPECT_TRUE(call("plugin:deep-link|get_current", {{"url", "https://x"}}).ok());
  EXPECT_FALSE(call("plugin:deep-link|get_current", {{"url", "file:///x"}}).ok());
}

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

// The one table for the shell's glob rule, shared by scoped arguments and the URL opener.
class GlobMatchesTest : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatchesTest, StarMatchesAnyRun) {
  EXPECT_EQ(glob_matches(GetParam().pattern, GetParam().text), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, GlobMatchesTest,
                         testing::Values(GlobCase{"https://*", "https://a.b/c", true},
                                         GlobCase{"https://*", "https://", true},
                                         GlobCase{"https://*", "http://a", false},
                                         GlobCase{"https://*", " https://a", false},
                                         GlobCase{"https://*", "https://example.com/a?b#c", true},
                                         GlobCase{"a*b*c", "aXbYbc", true},
                                         GlobCase{"a*b*c", "aXbYbZc", true},
                                         GlobCase{"a*b*c", "aXbY", false},
                                         GlobCase{"a*b*c", "aXbYbZ", false},
                                         GlobCase{"*", "", true}, GlobCase{"", "x", false},
                                         GlobCase{"tel:*", "TEL:1", false}));

TEST_F(DispatchTest, ArgumentErrorsNameTheArgumentAndCommand) {
  // The cases are a missing argument, a number where text is expected, and arguments that are null
  // rather than an object. Each message must quote both the argument and the command in backticks.
  for (const Json& args : {Json::object(), Json{{"text", 5}}, Json(nullptr)}) {
    const auto result = call("echo", args);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("`text`"), std::string::npos);
    EXPECT_NE(result.error().message.find("`echo`"), std::string::npos);
  }
}

TEST_F(DispatchTest, ServiceOperationsNeedAGrantAndBuiltinContent) {
  EXPECT_TRUE(call("plugin:deep-link|get_current", Json::object()).ok());
  // The operation is granted only to "main", so window "other" is refused with the service and
  // operation joined by a dot.
  const auto other_window = call("plugin:deep-link|get_current", {}, {"other", true});
  ASSERT_FALSE(other_window.ok());
  EXPECT_EQ(other_window.error().message, "deep-link.get_current not allowed on window \"other\"");
  // Remote content is refused even on the granted window.
  EXPECT_FALSE(call("plugin:deep-link|get_current", {}, {"main", false}).ok());
  EXPECT_FALSE(call("plugin:event|emit", {{"event", "x"}}).ok());
}

TEST_F(DispatchTest, DeepLinksAreRememberedAndEmitted) {
  // The cast relies on the fixture pushing the deep-link service first.
  auto* deep_link = dynamic_cast<DeepLinkService*>(services[0].get());
  // Before any URL has been opened, get_current answers null.
  EXPECT_EQ(call("plugin:deep-link|get_current", {}).value(), Json(nullptr));
  std::vector<std::string> received;
  deep_link->on_open_url(app, [&](const std::string& payload) { received.push_back(payload); });
  deep_link->open_urls(app, {"banterly-desktop://auth/callback?code=1"});
  EXPECT_EQ(call("plugin:deep-link|get_current", {}).value(),
            Json::array({"banterly-desktop://auth/callback?code=1"}));
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0], R"(["banterly-desktop://auth/callback?code=1"])");
  ASSERT_EQ(app.emitted.size(), 1U);
  EXPECT_EQ(app.emitted[0].first, "deep-link://new-url");
}

TEST_F(DispatchTest, EventNamesAreChecked) {
  // A name containing "://" and "-" is accepted, a name with a space is refused, and so is a call
  // without the event argument.
  EXPECT_TRUE(call("plugin:event|listen", {{"event", "deep-link://new-url"}}).ok());
  EXPECT_FALSE(call("plugin:event|listen", {{"event", "bad name"}}).ok());
  EXPECT_FALSE(call("plugin:event|listen", Json::object()).ok());
}

TEST(SplitServiceCommandTest, ParsesOnlyWellFormedNames) {
  // The result pairs the service with the operation. Both must be non-empty, and the "plugin:"
  // prefix and the "|" are required.
  EXPECT_EQ(split_service_command("plugin:window|title")->second, "title");
  EXPECT_FALSE(split_service_command("plugin:window").has_value());
  EXPECT_FALSE(split_service_command("plugin:|x").has_value());
  EXPECT_FALSE(split_service_command("plugin:x|").has_value());
  EXPECT_FALSE(split_service_command("secret_get").has_value());
}

// The first answer wins: the later reject is dropped and the callback runs once.
TEST(ResponderTest, AnswersOnlyOnce) {
  int answers = 0;
  Responder responder([&](CommandResult) { ++answers; });
  responder.resolve(1);
  responder.reject("late");
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(responder.answered());
}

}  // namespace
}  // namespace hearthkit
