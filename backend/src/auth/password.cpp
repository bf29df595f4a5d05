/*
 * Hashes passwords with libsodium's Argon2id at its interactive limits into a self-describing
 * string that holds salt and parameters, and checks a password against such a string; a failed
 * hash gives nullopt.
 */
#include "backend/auth/password.hpp"

#include <sodium.h>

namespace banterly::auth {

std::optional<std::string> hash_password(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool verify_password(std::string_view password, const std::string& hash) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace banterly::auth
