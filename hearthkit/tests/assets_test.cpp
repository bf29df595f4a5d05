/*
 * Checks asset lookup, content-security-policy extension and percent decoding against a small
 * table of Brotli-compressed entries. Fixture compresses each file and keeps the key strings and
 * byte buffers alive beside the table that refers to them. Parameterized suites map request paths
 * to keys and content types, and policies plus hashes to the resulting policy text; the single
 * tests cover decompression, the missing-index and corrupt-entry failures, and which responses
 * carry a policy.
 */
#include "hearthkit/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>

namespace hearthkit {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  // The buffer is the encoder's worst case plus slack; size goes in as the capacity and comes back
  // as the compressed length, which the buffer is trimmed to.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A small table shaped like the built UI: the page, scripts, style sheet, logo and fonts.
class Fixture {
 public:
  explicit Fixture(bool with_index = true) {
    add("/assets/index-CFFIJ4wx.js", "console.log('main')");
    add("/assets/index-BWQGjSz4.css", "body{}");
    add("/assets/logo-reversed-DuxgFYjN.svg", "<svg/>");
    add("/assets/plus-jakarta-sans-latin-wght-normal-eXO_dkmS.woff2", "wOF2font");
    add("/docs.html", "<!doctype html><p>docs</p>");
    add("/guide/index.html", "<!doctype html><p>guide</p>");
    add("/caf\xC3\xA9.js", "cafe");
    if (with_index) add("/index.html", "<!doctype html><div id=\"root\"></div>");
    // These global hashes are expected in the script-src of every HTML page the table serves.
    table.global_script_hashes = {"'sha256-aaa'", "'sha256-bbb'"};
  }
  AssetTable table;

 private:
  // Each key gets its own heap string so its characters stay put as keys_ grows, since a moved
  // short string can relocate them; the byte buffers keep their heap storage when bytes_
  // reallocates.
  void add(const std::string& key, const std::string& content) {
    keys_.push_back(std::make_unique<std::string>(key));
    bytes_.push_back(compress(content));
    table.entries.push_back({*keys_.back(), bytes_.back()});
  }
  std::vector<std::unique_ptr<std::string>> keys_;
  std::vector<std::vector<std::uint8_t>> bytes_;
};

struct LookupCase {
  std::string path;
  std::string key;
  std::string content_type;
};

class AssetLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, ServesTheExpectedFile) {
  const Fixture fixture;
  // No policy is passed, so these cases check only the chosen key and content type.
  const auto response = lookup_asset(fixture.table, GetParam().path, std::nullopt);
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response->key, GetParam().key);
  EXPECT_EQ(response->content_type, GetParam().content_type);
}

// Root and empty paths give the page, as do unknown app routes; a trailing slash is dropped,
// percent escapes are decoded before matching, and extensionless paths try ".html" and then
// "/index.html".
INSTANTIATE_TEST_SUITE_P(
    Paths, AssetLookup,
    testing::Values(
        LookupCase{"/", "/index.html", "text/html"}, LookupCase{"", "/index.html", "text/html"},
        LookupCase{"/index.html", "/index.html", "text/html"},
        LookupCase{"/s/space-1/c/channel-9", "/index.html", "text/html"},
        LookupCase{"/assets/index-BWQGjSz4.css/", "/assets/index-BWQGjSz4.css", "text/css"},
        LookupCase{"/assets/index-CFFIJ4w%78.js", "/assets/index-CFFIJ4wx.js", "text/javascript"},
        LookupCase{"/assets/logo-reversed-DuxgFYjN.svg", "/assets/logo-reversed-DuxgFYjN.svg",
                   "image/svg+xml"},
        LookupCase{"/assets/plus-jakarta-sans-latin-wght-normal-eXO_dkmS.woff2",
                   "/assets/plus-jakarta-sans-latin-wght-normal-eXO_dkmS.woff2", "font/woff2"},
        LookupCase{"/docs", "/docs.html", "text/html"},
        LookupCase{"/guide", "/guide/index.html", "text/html"},
        LookupCase{"/guide/", "/guide/index.html", "text/html"},
        LookupCase{"/caf%C3%A9.js", "/caf\xC3\xA9.js", "text/javascript"},
        // An invalid escape and invalid UTF-8 are tolerated, then fall back to the page.
        LookupCase{"/%zz/%FF", "/index.html", "text/html"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AssetLookupTest, ServesDecompressedBytes) {
  const Fixture fixture;
  const auto response = lookup_asset(fixture.table, "/assets/index-BWQGjSz4.css", std::nullopt);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->bytes, "body{}");
}

// Without index.html an unknown path fails with "asset not found", while an exact or ".html" match
// still succeeds.
TEST(AssetLookupTest, FailsOnlyWithoutIndexHtml) {
  const Fixture fixture(/*with_index=*/false);
  const auto missing = lookup_asset(fixture.table, "/nowhere", std::nullopt);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "asset not found");
  EXPECT_TRUE(lookup_asset(fixture.table, "/docs", std::nullopt).ok());
}

// The entry's bytes are not valid compressed data, so decompression must fail and surface as an
// error response.
TEST(AssetLookupTest, CorruptEntryIsAnErrorNotACrash) {
  AssetTable table;
  static const std::uint8_t garbage[] = {0xFF, 0x00, 0x13, 0x37};
  table.entries.push_back({"/index.html", garbage});
  const auto response = lookup_asset(table, "/", std::nullopt);
  EXPECT_FALSE(response.ok());
}

// The HTML page gets the configured policy with a script-src of 'self' and the global hashes
// appended; the script response carries no policy.
TEST(AssetLookupTest, OnlyHtmlCarriesThePolicy) {
  const Fixture fixture;
  const std::string policy = "default-src 'self'; font-src 'self'";
  const auto page = lookup_asset(fixture.table, "/", policy);
  ASSERT_TRUE(page.ok());
  ASSERT_TRUE(page->content_security_policy.has_value());
  EXPECT_EQ(*page->content_security_policy,
            "default-src 'self'; font-src 'self'; script-src 'self' 'sha256-aaa' 'sha256-bbb'");
  const auto script = lookup_asset(fixture.table, "/assets/index-CFFIJ4wx.js", policy);
  ASSERT_TRUE(script.ok());
  EXPECT_FALSE(script->content_security_policy.has_value());
}

// Hashes for a single page follow the global ones, and only in that page's policy.
TEST(AssetLookupTest, PageHashesJoinTheGlobalOnes) {
  Fixture fixture;
  fixture.table.page_script_hashes.push_back({"/docs.html", {"'sha256-page'"}});
  const auto docs = lookup_asset(fixture.table, "/docs", "default-src 'self'");
  ASSERT_TRUE(docs.ok());
  EXPECT_EQ(*docs->content_security_policy,
            "default-src 'self'; script-src 'self' 'sha256-aaa' 'sha256-bbb' 'sha256-page'");
}

struct PolicyCase {
  std::string policy;
  std::vector<std::string> hashes;
  std::string expected;
};

class PolicyHashes : public testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyHashes, ExtendsScriptSrc) {
  // No hashes leaves the policy untouched; an existing script-src gains 'self' first and the new
  // hashes after its sources, hashes already present are not repeated, and extra spaces and empty
  // directives are dropped.
  EXPECT_EQ(policy_with_script_hashes(GetParam().policy, GetParam().hashes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyHashes,
    testing::Values(
        PolicyCase{"default-src 'self'", {}, "default-src 'self'"},
        PolicyCase{"default-src 'self'",
                   {"'sha256-x'"},
                   "default-src 'self'; script-src 'self' 'sha256-x'"},
        PolicyCase{"script-src 'unsafe-inline'; img-src data:",
                   {"'sha256-x'"},
                   "script-src 'self' 'unsafe-inline' 'sha256-x'; img-src data:"},
        PolicyCase{"script-src 'self' 'sha256-x'", {"'sha256-x'"}, "script-src 'self' 'sha256-x'"},
        PolicyCase{"  default-src  'self' ;; ",
                   {"'sha256-x'"},
                   "default-src 'self'; script-src 'self' 'sha256-x'"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PercentDecodeTest, KeepsMalformedEscapesAndReplacesInvalidUtf8) {
  // A trailing "%" or a short escape stays literal, and a byte that starts no valid UTF-8 sequence
  // is replaced while the following "(" survives.
  EXPECT_EQ(percent_decode("/a%20b"), "/a b");
  EXPECT_EQ(percent_decode("/100%"), "/100%");
  EXPECT_EQ(percent_decode("/%4"), "/%4");
  EXPECT_EQ(percent_decode("/%C3%28"), "/\xEF\xBF\xBD(");
}

}  // namespace
}  // namespace hearthkit
