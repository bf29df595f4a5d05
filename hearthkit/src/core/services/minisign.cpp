/*
 * Parses minisign public keys and checks minisign signature files with libsodium, taking either
 * the file text or its Base64 form. A key file is reduced to its 8-byte key id and 32-byte Ed25519
 * key. A signature file is checked in two steps: first the signature over the data or its digest,
 * then the global signature over that signature plus the trusted comment. base64_decode serves
 * both the text-or-Base64 detection and the decoding of key and signature lines.
 */
#include "hearthkit/services/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace hearthkit {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits on newlines, trims one trailing CR per line and drops trailing empty lines, so
// "a\r\nb\n\n" gives {"a", "b"}; blank lines inside are kept and change the line count.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Accepts either the file's text or its Base64, as feeds and settings carry both forms.
Result<std::string> file_text(std::string_view text, std::string_view what) {
  if (text.starts_with(kUntrusted)) return std::string(text);
  auto decoded = base64_decode(text);
  if (!decoded || !std::string_view(*decoded).starts_with(kUntrusted)) {
    return Error{"the " + std::string(what) + " is neither a minisign file nor its Base64"};
  }
  return decoded;
}

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;  // idempotent; only its result is kept
  return ready;
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
  // Allocates three bytes per four characters plus slack, then shrinks to the decoded length; e.g.
  // 8 characters reserve 9 bytes and yield at most 6.
  std::string out(text.size() * 3 / 4 + 3, '\0');
  std::size_t length = 0;
  if (!sodium_ready() || sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                                           text.data(), text.size(), nullptr, &length, nullptr,
                                           sodium_base64_VARIANT_ORIGINAL) != 0) {
    return Error{"invalid Base64"};
  }
  out.resize(length);
  return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  auto file = file_text(text, "public key");
  if (!file) return file.error();
  const auto lines = lines_of(*file);
  if (lines.size() != 2) return Error{"the public key must have a comment line and a key line"};
  auto raw = base64_decode(lines[1]);
  // The decoded key is 42 bytes: a 2-byte "Ed" tag, the 8-byte key id copied below from offset 2,
  // and the 32-byte key from offset 10.
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") {
    return Error{"the public key line is not an Ed25519 minisign key"};
  }
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Status verify_minisign(const MinisignPublicKey& key, std::string_view signature_text,
                       std::string_view data) {
  auto file = file_text(signature_text, "signature");
  if (!file) return file.error();
  const auto lines = lines_of(*file);
  // Expected layout: untrusted comment, Base64 signature, trusted comment, Base64 global
  // signature; anything other than exactly four lines is refused.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return Error{"the signature is not a minisign signature file"};
  }
  auto raw = base64_decode(lines[1]);
  // 74 bytes: a 2-byte algorithm tag, an 8-byte key id, and a 64-byte signature starting at offset
  // 10.
  if (!raw || raw->size() != 74) return Error{"the signature line is malformed"};
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return Error{"unsupported signature algorithm"};
  if (std::memcmp(key.key_id.data(), raw->data() + 2, key.key_id.size()) != 0) {
    return Error{"the signature was made with another key"};
  }
  const auto* signature = reinterpret_cast<const unsigned char*>(raw->data() + 10);

  std::string message(data);
  // With "Ed" the data itself is signed; with "ED" the signature covers its crypto_generichash
  // digest of maximum length, so that digest replaces the message.
  if (algorithm == "ED") {
    std::string digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    message = std::move(digest);
  }
  if (!sodium_ready() ||
      crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0) {
    return Error{"the signature does not verify"};
  }

  auto global = base64_decode(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) {
    return Error{"the trusted comment's signature is malformed"};
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment text
  // without its prefix, so editing the comment makes this check fail.
  std::string signed_comment(raw->data() + 10, 64);
  signed_comment += lines[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0) {
    return Error{"the trusted comment's signature does not verify"};
  }
  return success();
}

}  // namespace hearthkit
