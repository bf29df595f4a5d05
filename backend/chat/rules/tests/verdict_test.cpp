/*
 * Tests Refusal and Verdict. Each helper sets its own status, body() is a JSON object with a
 * single "error" key, and a Verdict is truthy when allowed or else holds the Refusal it was built
 * from.
 */
#include "chat/rules/verdict.hpp"

#include <gtest/gtest.h>

namespace banterly::chat::rules {
namespace {

TEST(VerdictRules, RefusalsAnswerWithTheErrorKeyTheUiReads) {
  Refusal r = forbidden("Only an owner can delete this space.");
  EXPECT_EQ(r.status, 403);
  // dump() with no indent gives compact JSON, so the exact string can be compared.
  EXPECT_EQ(r.body().dump(), R"({"error":"Only an owner can delete this space."})");
  EXPECT_EQ(bad_request("x").status, 400);
  EXPECT_EQ(not_found("x").status, 404);
  EXPECT_EQ(conflict("x").status, 409);
}

TEST(VerdictRules, AVerdictIsEitherAllowedOrCarriesItsRefusal) {
  EXPECT_TRUE(Verdict::allow().allowed());
  // A Refusal converts implicitly into a refused Verdict.
  Verdict refused = conflict("You're not in this channel.");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.refusal(), conflict("You're not in this channel."));
}

}  // namespace
}  // namespace banterly::chat::rules
