#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hearthkit/result.hpp"

namespace hearthkit {

/// An Ed25519 public key in minisign's form: its 8-byte key id and the key itself.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

/// Reads a public key from the Base64 of a minisign public key file (comment line, key line),
/// or from the key file's text itself.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

/// Verifies `data` against a minisign signature file (plain or Base64-encoded): the algorithm
/// (plain "Ed" or prehashed "ED"), the key id, the signature and the trusted comment's signature.
Status verify_minisign(const MinisignPublicKey& key, std::string_view signature_text,
                       std::string_view data);

/// Decodes standard Base64 (with padding); nullopt-like error for anything else.
Result<std::string> base64_decode(std::string_view text);

}  // namespace hearthkit
