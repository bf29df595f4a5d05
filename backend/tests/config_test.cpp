#include "backend/config.hpp"

#include <gtest/gtest.h>

#include <map>

namespace banterly {
namespace {

EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  };
}

TEST(Config, DefaultsMatchTheLocalDeployment) {
  auto cmd = parse_command_line({"serve"}, env_of({{"HOME", "/home/x"}}));
  ASSERT_TRUE(cmd.ok());
  EXPECT_EQ(cmd->config.host, "127.0.0.1");
  EXPECT_EQ(cmd->config.port, 54321);
  EXPECT_EQ(cmd->config.publishable_key, kLocalPublishableKey);
  EXPECT_EQ(cmd->config.data_dir, "/home/x/.local/share/banterly-backend");
  EXPECT_EQ(cmd->config.confirmation, EmailConfirmation::NotRequired);
  EXPECT_EQ(cmd->config.scheduler_ahead_s, 0);
}

TEST(Config, FlagsWinOverTheEnvironment) {
  auto cmd = parse_command_line(
      {"serve", "--port=4000", "--data", "/d", "--seed", "--confirm-email", "true"},
      env_of({{"BANTERLY_BACKEND_PORT", "5000"},
              {"BANTERLY_BACKEND_TOKEN_LIFETIME", "60"},
              {"XDG_DATA_HOME", "/x"}}));
  ASSERT_TRUE(cmd.ok()) << cmd.error().message;
  EXPECT_EQ(cmd->config.port, 4000);
  EXPECT_EQ(cmd->config.data_dir, "/d");
  EXPECT_EQ(cmd->config.access_token_lifetime_s, 60);
  EXPECT_TRUE(cmd->config.seed);
  EXPECT_EQ(cmd->config.confirmation, EmailConfirmation::Required);
}

TEST(Config, SchedulerClockMovesOnlyWhenAsked) {
  auto cmd = parse_command_line({"serve"}, env_of({{"BANTERLY_BACKEND_SCHEDULER_AHEAD", "3600"}}));
  ASSERT_TRUE(cmd.ok()) << cmd.error().message;
  EXPECT_EQ(cmd->config.scheduler_ahead_s, 3600);
  EXPECT_FALSE(parse_command_line({"serve", "--scheduler-ahead", "-5"}, env_of({})).ok());
}

TEST(Config, TheStoreIsSqliteInTheDataFolderUnlessAPostgresAddressIsGiven) {
  auto sqlite = parse_command_line({"serve", "--data", "/d"}, env_of({}));
  ASSERT_TRUE(sqlite.ok());
  EXPECT_EQ(sqlite->config.database(), "/d/banterly.db");
  for (const char* url : {"postgresql://app@db.internal/banterly", "postgres:///banterly"}) {
    auto pg =
        parse_command_line({"serve", "--data", "/d"}, env_of({{"BANTERLY_BACKEND_DATABASE", url}}));
    ASSERT_TRUE(pg.ok()) << pg.error().message;
    EXPECT_EQ(pg->config.database(), url);
  }
  auto flag = parse_command_line({"serve", "--database", "postgresql:///a"},
                                 env_of({{"BANTERLY_BACKEND_DATABASE", "postgresql:///b"}}));
  ASSERT_TRUE(flag.ok());
  EXPECT_EQ(flag->config.database(), "postgresql:///a");
  for (const char* bad : {"", "/var/lib/banterly.db", "mysql://x/y", "sqlite:///d/banterly.db"}) {
    auto cmd = parse_command_line({"serve", "--database", bad}, env_of({}));
    ASSERT_FALSE(cmd.ok()) << bad;
    EXPECT_NE(cmd.error().message.find("postgresql://"), std::string::npos);
  }
}

TEST(Config, FilesLiveInTheDataFolderUnlessGivenAFolder) {
  auto plain = parse_command_line({"serve", "--data", "/d"}, env_of({}));
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->config.files_root(), "/d/files");
  auto shared = parse_command_line({"serve", "--data", "/d"},
                                   env_of({{"BANTERLY_BACKEND_FILES", "/srv/banterly-files"}}));
  ASSERT_TRUE(shared.ok());
  EXPECT_EQ(shared->config.files_root(), "/srv/banterly-files");
  EXPECT_FALSE(parse_command_line({"serve", "--files="}, env_of({})).ok());
}

TEST(Config, NamesWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  for (const auto& c : std::vector<Case>{{{"serve", "--port", "70000"}, "--port"},
                                         {{"serve", "--port"}, "--port"},
                                         {{"serve", "--nope"}, "--nope"},
                                         {{"launch"}, "launch"},
                                         {{"serve", "--confirm-email", "maybe"}, "--confirm-email"},
                                         {{"serve", "--public-url", "ftp://x"}, "--public-url"}}) {
    auto cmd = parse_command_line(c.args, env_of({}));
    ASSERT_FALSE(cmd.ok());
    EXPECT_NE(cmd.error().message.find(c.mentions), std::string::npos) << cmd.error().message;
  }
}

TEST(Config, HelpListsEverySetting) {
  auto cmd = parse_command_line({"--help"}, env_of({}));
  ASSERT_TRUE(cmd.ok());
  EXPECT_EQ(cmd->kind, Command::Kind::Help);
  for (const char* flag : {"--host", "--port", "--data", "--publishable-key", "--token-lifetime",
                           "--confirm-email", "--seed", "--database"}) {
    EXPECT_NE(usage().find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace banterly
