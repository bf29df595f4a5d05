/*
 * Creates and checks HS256 JSON Web Tokens. sign_jwt joins the base64url header and claims with a
 * dot and appends a base64url HMAC-SHA256 of that text, and verify_jwt undoes each step before it
 * trusts the claims. Callers compare the error texts that verify_jwt returns, so those texts are
 * part of its contract.
 */
#include "backend/auth/jwt.hpp"

#include "backend/util/crypto.hpp"
#include "backend/util/json.hpp"
#include "backend/util/text.hpp"

namespace banterly::auth {

using hearthkit::Error;
using nlohmann::json;

std::string sign_jwt(const json& claims, std::string_view secret) {
  std::string signing_input = base64url_encode(json{{"alg", "HS256"}, {"typ", "JWT"}}.dump()) +
                              "." + base64url_encode(claims.dump());
  return signing_input + "." + base64url_encode(hmac_sha256(secret, signing_input));
}

hearthkit::Result<json> verify_jwt(std::string_view token, std::string_view secret,
                                   std::int64_t now_s) {
  auto first = token.find('.');
  // Exactly two dots are accepted: "a.b.c" passes, "a.b" leaves second at npos, and "a.b.c.d" has
  // a third dot, so the last two fail as malformed.
  auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return Error{"token is malformed"};
  }
  std::string header_text, claims_text, signature;
  if (!base64url_decode(token.substr(0, first), header_text) ||
      !base64url_decode(token.substr(first + 1, second - first - 1), claims_text) ||
      !base64url_decode(token.substr(second + 1), signature)) {
    return Error{"token is malformed"};
  }
  auto header = parse_json(header_text);
  auto alg = header.is_object() ? header.find("alg") : header.end();
  if (alg == header.end() || !alg->is_string() || alg->get<std::string>() != "HS256") {
    return Error{"signing method is not HS256"};
  }
  // The HMAC covers the header and claims text exactly as received, so it matches only if no byte
  // of the first two parts changed.
  auto expected = hmac_sha256(secret, token.substr(0, second));
  if (!constant_time_equal(expected, signature)) return Error{"signature is invalid"};
  auto claims = parse_json(claims_text);
  if (!claims.is_object()) return Error{"token is malformed"};
  auto exp = claims.find("exp");
  if (exp == claims.end() || !exp->is_number_integer()) return Error{"token has no expiry"};
  // An expiry equal to now already counts as expired.
  if (exp->get<std::int64_t>() <= now_s) return Error{"token is expired"};
  return claims;
}

}  // namespace banterly::auth
