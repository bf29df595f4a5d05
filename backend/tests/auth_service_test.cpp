#include "backend/auth/auth_service.hpp"

#include <gtest/gtest.h>

namespace banterly::auth {
namespace {

struct RedirectCase {
  const char* target;
  bool allowed;
};

class RedirectAllowed : public testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectAllowed, MatchesWholeUrlPartsOnly) {
  const std::vector<std::string> allow = {"banterly-desktop://auth/callback", "http://127.0.0.1",
                                          "http://localhost"};
  EXPECT_EQ(AuthService::redirect_allowed(GetParam().target, allow), GetParam().allowed)
      << GetParam().target;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectAllowed,
    testing::Values(RedirectCase{"banterly-desktop://auth/callback", true},
                    RedirectCase{"banterly-desktop://auth/callback?x=1", true},
                    RedirectCase{"banterly-desktop://auth/callbackevil", false},
                    RedirectCase{"http://127.0.0.1:5173/auth", true},
                    RedirectCase{"http://127.0.0.1/", true},
                    RedirectCase{"http://127.0.0.1.evil.example/", false},
                    RedirectCase{"http://127.0.0.1@evil.example/", false},
                    RedirectCase{"http://localhost:4173", true},
                    RedirectCase{"http://127.0.0.1:5173@evil.example/", false},
                    RedirectCase{"http://localhost:/x", false},
                    RedirectCase{"banterly-desktop://auth/callback:1", false},
                    RedirectCase{"https://evil.example/?http://localhost", false},
                    RedirectCase{"", false}));

}  // namespace
}  // namespace banterly::auth
