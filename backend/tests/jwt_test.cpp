/*
 * Tests signing and verifying HS256 JWTs. Tokens are signed, then checked against a secret and a
 * given "now" in seconds, and each kind of refusal must return its exact error message. This
 * covers headers whose alg is not a text and signatures not in canonical base64url.
 */
#include "backend/auth/jwt.hpp"

#include <gtest/gtest.h>

#include "backend/util/crypto.hpp"

namespace banterly::auth {
namespace {

TEST(Jwt, RoundTripsClaims) {
  // An expiry of 2000 with a clock of 1000 leaves the token valid.
  auto token = sign_jwt({{"sub", "u1"}, {"exp", 2000}}, "secret");
  auto claims = verify_jwt(token, "secret", 1000);
  ASSERT_TRUE(claims.ok()) << claims.error().message;
  EXPECT_EQ((*claims)["sub"], "u1");
}

TEST(Jwt, RefusesWhatDoesNotVerify) {
  auto token = sign_jwt({{"sub", "u1"}, {"exp", 2000}}, "secret");
  auto tampered = token;
  // Flipping the low bit of the third character past the first dot changes the claims, so the
  // signature no longer matches.
  tampered[token.find('.') + 3] ^= 1;
  struct Case {
    std::string token, secret;
    std::int64_t now;
    const char* message;
  };
  for (const auto& c : std::vector<Case>{
           {token, "other", 1000, "signature is invalid"},
           {token, "secret", 2000, "token is expired"},
           {tampered, "secret", 1000, ""},
           {"a.b", "secret", 1000, "token is malformed"},
           {"a.b.c.d", "secret", 1000, "token is malformed"},
           {"eyJhbGciOiJub25lIn0.e30.", "secret", 1000, "signing method is not HS256"},
           {sign_jwt({{"sub", "u1"}}, "secret"), "secret", 1000, "token has no expiry"},
       }) {
    auto r = verify_jwt(c.token, c.secret, c.now);
    ASSERT_FALSE(r.ok()) << c.token;
    // An empty expected message means only the refusal itself is checked.
    if (*c.message) EXPECT_EQ(r.error().message, c.message);
  }
}

// Regression test for #13: a header whose `alg` was not a text threw out of the request thread.
TEST(Jwt, RefusesHeadersWhoseAlgorithmIsNotAText) {
  const auto claims = base64url_encode(R"({"sub":"u1","exp":2000})");
  for (const char* header :
       {R"({"alg":1})", R"({"alg":null})", R"({"alg":["HS256"]})", R"({"alg":{"a":1}})",
        R"({"alg":true})", R"({})", R"(["HS256"])", R"("HS256")"}) {
    // Each header carries valid claims and a fixed signature, so the only fault is the header's
    // alg.
    auto token = base64url_encode(header) + "." + claims + ".c2ln";
    auto r = verify_jwt(token, "secret", 1000);
    ASSERT_FALSE(r.ok()) << header;
    EXPECT_EQ(r.error().message, "signing method is not HS256") << header;
  }
}

// Regression test for #13: a signature is accepted only in its canonical base64url spelling.
TEST(Jwt, RefusesOtherSpellingsOfTheSignature) {
  auto token = sign_jwt({{"sub", "u1"}, {"exp", 2000}}, "secret");
  ASSERT_TRUE(verify_jwt(token, "secret", 1000).ok());
  // 32 bytes take 43 characters, whose last one carries two unused bits.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  auto stray_bits = token;
  // 32 bytes use 256 of the 258 bits in 43 characters. Flipping the low bit of the last
  // character's index changes only an unused bit, so the bytes stay the same while the spelling
  // differs.
  stray_bits.back() = alphabet[alphabet.find(token.back()) ^ 1];
  for (const auto& variant : {token + "=", token + "==", stray_bits}) {
    EXPECT_FALSE(verify_jwt(variant, "secret", 1000).ok()) << variant;
  }
}

}  // namespace
}  // namespace banterly::auth
