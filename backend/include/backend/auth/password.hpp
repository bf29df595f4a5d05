#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace banterly::auth {

/// Hashes a password with argon2id (libsodium's interactive limits); nullopt when out of memory.
std::optional<std::string> hash_password(std::string_view password);

/// True when the password matches the stored argon2id hash.
bool verify_password(std::string_view password, const std::string& hash);

}  // namespace banterly::auth
