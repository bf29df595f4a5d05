/*
 * Wraps libsodium for byte-level helpers: URL-safe unpadded base64 in both directions, random
 * bytes with tokens and version-4 UUIDs built on them, and SHA-256 and HMAC-SHA-256 digests.
 * Strings carry raw bytes throughout, so digests and random output may hold any byte value, zero
 * included, and base64url_encode turns them into printable text. The decoder re-encodes its result
 * through the encoder to refuse any spelling but the canonical one.
 */
#include "backend/util/crypto.hpp"

#include <sodium.h>

#include <array>

namespace banterly {

std::string base64url_encode(std::string_view bytes) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // sodium_base64_encoded_len counts a terminating NUL, so the buffer is one longer than the text;
  // e.g. 3 bytes give 4 characters plus 1.
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  // Trims at the NUL sodium wrote after the text, since base64 characters never include NUL.
  out.resize(out.find('\0'));
  return out;
}

bool base64url_decode(std::string_view text, std::string& out) {
  // Only the one canonical spelling is accepted, so a signed value can't be varied (padding or
  // stray low bits in the last character) and still pass.
  out.assign(text.size() * 3 / 4 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Decoding may stop at a character outside the alphabet without failing, so end must also reach
  // the text's end; len receives the decoded byte count.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  out.resize(len);
  // On false, out is not cleared: it holds zeros after a decode failure, or the decoded bytes when
  // only this comparison fails.
  return base64url_encode(out) == text;
}

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}

// n counts random bytes, not characters: 32 bytes give 43 characters, since no padding is added.
std::string random_token(std::size_t n) { return base64url_encode(random_bytes(n)); }

std::string random_uuid() {
  auto b = random_bytes(16);
  // Forces the version nibble to 4 and the top variant bits to binary 10, as a version-4 random
  // UUID requires.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 hex grouping, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    auto c = static_cast<unsigned char>(b[i]);
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string sha256(std::string_view bytes) {
  std::string out(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  auto raw = sha256(bytes);
  // sodium_bin2hex writes a terminating NUL, so one extra byte is reserved and then popped,
  // leaving 64 hex digits.
  std::string out(raw.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                 raw.size());
  out.pop_back();
  return out;
}

std::string hmac_sha256(std::string_view key, std::string_view message) {
  // The init/update/final form takes a key of any length, unlike the one-shot call with its
  // fixed-size key.
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  std::string out(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

}  // namespace banterly
