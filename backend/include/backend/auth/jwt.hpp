#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hearthkit/result.hpp"

namespace banterly::auth {

/// Signs the claims as an HS256 JSON Web Token.
std::string sign_jwt(const nlohmann::json& claims, std::string_view secret);

/// Checks an HS256 token's form, algorithm, signature and `exp` (seconds) against `now_s`;
/// yields its claims. The error says which check failed, without echoing the token.
hearthkit::Result<nlohmann::json> verify_jwt(std::string_view token, std::string_view secret,
                                             std::int64_t now_s);

}  // namespace banterly::auth
