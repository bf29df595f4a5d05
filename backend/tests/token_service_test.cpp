// Access tokens are checked once and kept: what a kept token still has to pass on every use.

#include "backend/auth/token_service.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "backend/auth/jwt.hpp"
#include "backend/db/sql_store.hpp"
#include "backend/util/time.hpp"

namespace banterly::auth {
namespace {

using nlohmann::json;

// Each test gets a fresh store in a temp folder named from the process id, one user u1, and a
// TokenService signing with a fixed 48-character secret. The folder is removed on destruction.
class KeptTokens : public testing::Test {
 protected:
  KeptTokens()
      : dir_(std::filesystem::temp_directory_path() /
             ("token-service-" + std::to_string(::getpid()))),
        store_((std::filesystem::create_directories(dir_), dir_ / "t.db").string()),
        tokens_(store_, std::string(48, 's'), config_) {
    store_.insert_user({"u1", "u1@x.test", {}, {}, {}, "email", json::object(), "t", {}, "t", "t"});
  }
  ~KeptTokens() override { std::filesystem::remove_all(dir_); }

  std::string sign_in() {
    return tokens_.sign_in(*store_.find_user("u1"), "password")["access_token"];
  }
  // Verifies the token and returns the problem carried by a TokenError, or nullopt when
  // verification yields a user.
  std::optional<TokenProblem> problem(const std::string& token) {
    auto verified = tokens_.verify(token);
    if (auto* err = std::get_if<TokenError>(&verified)) return err->problem;
    return std::nullopt;
  }

  std::filesystem::path dir_;
  Config config_;
  db::SqlStore store_;
  TokenService tokens_;
};

TEST_F(KeptTokens, StopWorkingTheMomentTheirSessionEnds) {
  auto token = sign_in();
  auto other = sign_in();
  ASSERT_EQ(problem(token), std::nullopt);
  ASSERT_EQ(problem(token), std::nullopt);  // now kept
  auto session = std::get<http::AuthUser>(tokens_.verify(token)).session_id;
  // Ending one session locally stops only tokens of that session, even one already kept. The
  // second sign-in's token keeps passing until the global sign-out.
  store_.end_sessions("u1", session, db::SignOutScope::Local);
  EXPECT_EQ(problem(token), TokenProblem::SessionEnded);
  EXPECT_EQ(problem(other), std::nullopt);
  // An empty session id with Global scope ends every session of u1.
  store_.end_sessions("u1", "", db::SignOutScope::Global);
  EXPECT_EQ(problem(other), TokenProblem::SessionEnded);
}

TEST_F(KeptTokens, AnyChangedByteIsCheckedAnew) {
  auto token = sign_in();
  ASSERT_EQ(problem(token), std::nullopt);
  // Flips the first byte, a byte two past the first dot and the second-to-last byte, swapping A
  // and B so the byte always changes. Each altered copy must fail as Malformed rather than reuse
  // the kept result.
  for (auto at : {std::size_t{0}, token.find('.') + 2, token.size() - 2}) {
    auto changed = token;
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    EXPECT_EQ(problem(changed), TokenProblem::Malformed) << at;
  }
  EXPECT_EQ(problem(token + "x"), TokenProblem::Malformed);
}

TEST_F(KeptTokens, StopWorkingWhenTheyExpire) {
  config_.access_token_lifetime_s = 1;
  auto token = sign_in();
  auto user = std::get<http::AuthUser>(tokens_.verify(token));
  ASSERT_EQ(problem(token), std::nullopt);
  // Waits for the expiry second to pass; no time is asserted.
  while (now_ms() / 1000 < user.expires_at_s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(problem(token), TokenProblem::Expired);
}

TEST_F(KeptTokens, MoreTokensThanAreKeptAreAllAnsweredRightly) {
  auto user = std::get<http::AuthUser>(tokens_.verify(sign_in()));
  std::vector<std::string> many;
  // Signs more distinct tokens than the service keeps, told apart by the n claim, all on the same
  // session. After the global sign-out, the first, middle and last must all report SessionEnded,
  // whether or not they are still kept.
  for (std::size_t i = 0; i < TokenService::kKeptTokens + 10; ++i) {
    many.push_back(sign_jwt({{"sub", "u1"},
                             {"session_id", user.session_id},
                             {"email", "u1@x.test"},
                             {"exp", user.expires_at_s},
                             {"n", i}},
                            std::string(48, 's')));
    ASSERT_EQ(problem(many.back()), std::nullopt) << i;
  }
  store_.end_sessions("u1", "", db::SignOutScope::Global);
  for (const auto& token : {many.front(), many[many.size() / 2], many.back()}) {
    EXPECT_EQ(problem(token), TokenProblem::SessionEnded);
  }
}

}  // namespace
}  // namespace banterly::auth
