#include "context.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hearthkit/services/minisign.hpp"

namespace banterly {
namespace {

std::string read(const std::string& relative) {
  std::ifstream in(std::string(BANTERLY_SOURCE_DIR) + "/" + relative);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

ConfigTexts repository_texts(const std::string& deployment) {
  return {read("deploy/" + deployment + ".json"), read("host/config/manifest.json"),
          read("host/config/csp.json"), read("host/config/permissions.json")};
}

hearthkit::AssetTable table_with_index() {
  static const std::uint8_t kEmpty[] = {0x3B};  // Brotli encoding of ""
  hearthkit::AssetTable table;
  table.entries.push_back({"/index.html", kEmpty});
  return table;
}

TEST(BuildContextTest, ReadsTheManifestOfTheRepository) {
  const auto context = build_context(repository_texts("hosted"), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  const auto& manifest = context->manifest;
  EXPECT_EQ(manifest.identity.product_name, "Banterly");
  EXPECT_EQ(manifest.identity.version, "2026.1116.2147");
  EXPECT_EQ(manifest.identity.identifier, "co.lumenfold.banterly");
  ASSERT_EQ(manifest.windows.size(), 1U);
  const auto& main = manifest.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Banterly");
  EXPECT_EQ(main.width, 1200);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 1000);
  EXPECT_EQ(main.min_height, 500);
  EXPECT_FALSE(main.shell_file_drop);
  EXPECT_EQ(manifest.deep_link_schemes, std::vector<std::string>{"banterly-desktop"});
  ASSERT_EQ(manifest.updater.endpoints.size(), 1U);
  EXPECT_TRUE(manifest.updater.endpoints[0].ends_with("/desktop/{{target}}-{{arch}}/latest.json"));
}

TEST(BuildContextTest, WritesTheProductionPolicyForAHostedDeployment) {
  const auto context = build_context(repository_texts("hosted"), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  EXPECT_EQ(context->manifest.production_policy,
            "default-src 'self'; "
            "connect-src 'self' ipc: http://ipc.localhost https://*.supabase.co "
            "wss://*.supabase.co https://*.r2.cloudflarestorage.com; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: https://*.giphy.com https://banterly.lumenfold.co "
            "https://*.r2.cloudflarestorage.com; "
            "media-src 'self' https://banterly.lumenfold.co https://*.r2.cloudflarestorage.com; "
            "font-src 'self'");
  EXPECT_NE(context->manifest.development_policy.find("script-src 'self' 'unsafe-inline'"),
            std::string::npos);
}

TEST(BuildContextTest, LocalDeploymentReachesItsLoopbackBackend) {
  const auto context = build_context(repository_texts("local"), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  EXPECT_NE(context->manifest.production_policy.find("http://127.0.0.1:54321 ws://127.0.0.1:54321"),
            std::string::npos);
}

TEST(BuildContextTest, BrokenInputsAreErrors) {
  auto texts = repository_texts("local");
  struct Case {
    const char* what;
    ConfigTexts texts;
  };
  std::vector<Case> cases;
  cases.push_back({"bad deployment JSON", texts});
  cases.back().texts.deployment = "{";
  cases.push_back({"deployment without domains", texts});
  cases.back().texts.deployment = R"({"backendUrl": "x"})";
  cases.push_back({"unknown placeholder", texts});
  cases.back().texts.policies = R"({"production": [["img-src", ["${nope}"]]]})";
  cases.push_back({"manifest without windows", texts});
  cases.back().texts.manifest = R"({"productName": "x"})";
  cases.push_back({"grants not a list", texts});
  cases.back().texts.permissions = R"({"grants": {"window": "all"}})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(build_context(c.texts, table_with_index(), "").ok());
  }
  EXPECT_FALSE(build_context(texts, hearthkit::AssetTable{}, "").ok());
}

class DeploymentUpdateKey : public ::testing::TestWithParam<const char*> {};

TEST_P(DeploymentUpdateKey, IsAMinisignPublicKey) {
  const auto context = build_context(repository_texts(GetParam()), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  EXPECT_EQ(context->manifest.updater.pubkey.size(), 152U);
  const auto key = hearthkit::parse_minisign_public_key(context->manifest.updater.pubkey);
  EXPECT_TRUE(key.ok()) << key.error().message;
}

INSTANTIATE_TEST_SUITE_P(Deployments, DeploymentUpdateKey, ::testing::Values("local", "hosted"));

}  // namespace
}  // namespace banterly
