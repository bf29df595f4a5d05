#pragma once

#include <string>
#include <string_view>

namespace banterly {

/// Base64url without padding, as JWTs and PKCE use it.
std::string base64url_encode(std::string_view bytes);

/// Decodes unpadded base64url; false when the text is not its canonical spelling.
bool base64url_decode(std::string_view text, std::string& out);

/// `n` random bytes from the system generator.
std::string random_bytes(std::size_t n);

/// A random token of `n` bytes, base64url encoded; for refresh tokens, codes and ids of secrets.
std::string random_token(std::size_t n = 32);

/// A random version-4 UUID in lower-case text.
std::string random_uuid();

/// Raw SHA-256 of the bytes.
std::string sha256(std::string_view bytes);

/// SHA-256 as lower-case hexadecimal; how secrets are kept in the database.
std::string sha256_hex(std::string_view bytes);

/// Raw HMAC-SHA-256 of `message` under `key`.
std::string hmac_sha256(std::string_view key, std::string_view message);

}  // namespace banterly
