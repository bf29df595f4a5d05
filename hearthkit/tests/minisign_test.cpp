/*
 * Tests parse_minisign_public_key and verify_minisign with key pairs made here through libsodium
 * and written in minisign's text formats. TestKey writes a public-key file and signature files in
 * the plain ("Ed") or prehashed ("ED") form. Each signature file carries a global signature over
 * the data signature plus the trusted comment. Tests parameterised by the form run once for each.
 * Further tests cover a foreign key, a foreign key under the same key id, an edited trusted
 * comment and malformed texts.
 */
#include "hearthkit/services/minisign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace hearthkit {
namespace {

std::string base64(std::string_view bytes) {
  // libsodium's length macro counts the terminating NUL, so the buffer fits the encoder's output
  // exactly.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Makes an Ed25519 detached signature of crypto_sign_BYTES (64) bytes; the length out-parameter is
// null because the size is fixed.
std::string detached(std::string_view message, const unsigned char* secret) {
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secret);
  return signature;
}

// A key pair made here, writing files in minisign's formats.
struct TestKey {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  std::string key_id;

  // sodium_init answers 1 when already initialised and -1 on failure, hence the check for at least
  // 0; the key id is 8 random bytes.
  TestKey() : key_id(8, '\0') {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key, secret_key);
    randombytes_buf(key_id.data(), key_id.size());
  }

  [[nodiscard]] std::string public_file() const {
    // The key line is base64 of the two-letter algorithm tag, the 8-byte key id and the 32-byte
    // Ed25519 public key.
    return "untrusted comment: minisign public key\n" +
           base64("Ed" + key_id +
                  std::string(reinterpret_cast<const char*>(public_key), sizeof public_key)) +
           "\n";
  }

  [[nodiscard]] std::string sign(std::string_view data, bool prehashed,
                                 const std::string& comment = "timestamp:1 file:app.gz") const {
    std::string message(data);
    // The prehashed form signs the unkeyed BLAKE2b digest of crypto_generichash_BYTES_MAX (64)
    // bytes instead of the data itself.
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                         0);
    }
    const std::string signature = detached(message, secret_key);
    // The global signature covers the data signature bytes followed by the trusted comment text,
    // binding the comment to that signature.
    const std::string global = detached(signature + comment, secret_key);
    return "untrusted comment: signature from minisign secret key\n" +
           base64((prehashed ? "ED" : "Ed") + key_id + signature) +
           "\ntrusted comment: " + comment + "\n" + base64(global) + "\n";
  }
};

class MinisignForms : public ::testing::TestWithParam<bool> {};

TEST_P(MinisignForms, AcceptsTheKeysOwnSignatureInTextAndBase64) {
  TestKey key;
  // The public-key file is passed base64-encoded as a whole here, so the parser must accept that
  // wrapping as well as plain text.
  auto parsed = parse_minisign_public_key(base64(key.public_file()));
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const std::string signature = key.sign("the archive", GetParam());
  EXPECT_TRUE(verify_minisign(*parsed, signature, "the archive").ok());
  EXPECT_TRUE(verify_minisign(*parsed, base64(signature), "the archive").ok());
}

TEST_P(MinisignForms, RefusesChangedData) {
  TestKey key;
  auto parsed = parse_minisign_public_key(key.public_file());
  auto status = verify_minisign(*parsed, key.sign("the archive", GetParam()), "the archivE");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "the signature does not verify");
}

TEST_P(MinisignForms, RefusesAnEditedTrustedComment) {
  TestKey key;
  auto parsed = parse_minisign_public_key(key.public_file());
  std::string signature = key.sign("data", GetParam(), "file:app.gz");
  // 11 is the length of "file:app.gz"; only the trusted comment changes, so the data signature
  // still holds and only the global one fails.
  signature.replace(signature.find("file:app.gz"), 11, "file:evil.gz");
  auto status = verify_minisign(*parsed, signature, "data");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "the trusted comment's signature does not verify");
}

INSTANTIATE_TEST_SUITE_P(PlainAndPrehashed, MinisignForms, ::testing::Bool());

TEST(VerifyMinisign, RefusesAnotherKeysSignature) {
  TestKey ours;
  TestKey theirs;
  auto parsed = parse_minisign_public_key(ours.public_file());
  // Random key ids differ, so the key id mismatch is reported before any signature check.
  auto status = verify_minisign(*parsed, theirs.sign("data", true), "data");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "the signature was made with another key");
}

TEST(VerifyMinisign, RefusesAnotherKeyUnderOurKeyId) {
  TestKey ours;
  TestKey theirs;
  // Sharing the key id gets past the id check, so the Ed25519 check itself must reject the foreign
  // key.
  theirs.key_id = ours.key_id;
  auto parsed = parse_minisign_public_key(ours.public_file());
  EXPECT_EQ(verify_minisign(*parsed, theirs.sign("data", true), "data").error().message,
            "the signature does not verify");
}

class MalformedSignature : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedSignature, IsRefused) {
  TestKey key;
  auto parsed = parse_minisign_public_key(key.public_file());
  EXPECT_FALSE(verify_minisign(*parsed, GetParam(), "data").ok());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedSignature,
    ::testing::Values("", "not base64 at all", "untrusted comment: x\n",
                      "untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n",
                      "untrusted comment: x\n!!!!\ntrusted comment: y\nAAAA\n"));

class MalformedPublicKey : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedPublicKey, IsRefused) { EXPECT_FALSE(parse_minisign_public_key(GetParam()).ok()); }

// Each text is empty, is a header with no key line, has a key line too short for a key, or is a
// bare base64 text.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedPublicKey,
                         ::testing::Values("", "untrusted comment: k\n",
                                           "untrusted comment: k\nRWQ=\n",
                                           "dW50cnVzdGVkIGNvbW1lbnQ6IGsK"));

}  // namespace
}  // namespace hearthkit
