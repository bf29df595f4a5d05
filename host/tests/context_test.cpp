/*
 * Tests build_context and parse_permissions against the configuration files checked into the
 * repository. They cover the manifest's fields, the content policies written for the hosted and
 * local deployments, and the rejection of broken inputs. They also check the updater public key
 * and the permission table's grants, refusals and opener URL scope. read resolves paths against
 * BANTERLY_SOURCE_DIR, so editing those files can mean updating the expected values here.
 */
#include "context.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "hearthkit/services/minisign.hpp"

namespace banterly {
namespace {

// A missing file reads as an empty string, which then shows up as a build_context error rather
// than an I/O error.
std::string read(const std::string& relative) {
  std::ifstream in(std::string(BANTERLY_SOURCE_DIR) + "/" + relative);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The deployment name picks deploy/<name>.json; the manifest, policy and permission files are the
// same for every deployment.
ConfigTexts repository_texts(const std::string& deployment) {
  return {read("deploy/" + deployment + ".json"), read("host/config/manifest.json"),
          read("host/config/csp.json"), read("host/config/permissions.json")};
}

// build_context refuses a table without an /index.html entry, as the last check in
// BrokenInputsAreErrors shows; a one-byte empty document is enough.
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
  // Only the end is compared; the {{target}} and {{arch}} placeholders stay unexpanded in the
  // manifest.
  EXPECT_TRUE(manifest.updater.endpoints[0].ends_with("/desktop/{{target}}-{{arch}}/latest.json"));
}

TEST(BuildContextTest, WritesTheProductionPolicyForAHostedDeployment) {
  const auto context = build_context(repository_texts("hosted"), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  // The policy is compared as one exact string, so directive order, spacing and each listed source
  // matter.
  EXPECT_EQ(context->manifest.production_policy,
            "default-src 'self'; "
            "connect-src 'self' ipc: http://ipc.localhost https://*.supabase.co "
            "wss://*.supabase.co https://*.r2.cloudflarestorage.com; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: https://*.giphy.com https://banterly.lumenfold.co "
            "https://*.r2.cloudflarestorage.com; "
            "media-src 'self' https://banterly.lumenfold.co https://*.r2.cloudflarestorage.com; "
            "font-src 'self'");
  // Inline scripts are allowed only in development; the production policy has no script-src, so
  // scripts fall back to default-src 'self'.
  EXPECT_NE(context->manifest.development_policy.find("script-src 'self' 'unsafe-inline'"),
            std::string::npos);
}

TEST(BuildContextTest, LocalDeploymentReachesItsLoopbackBackend) {
  const auto context = build_context(repository_texts("local"), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  // The local backend must be reachable over both http and ws on the same loopback port.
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
  // Each case copies the valid local texts, and the next line breaks one field, so only that
  // defect can cause the failure.
  cases.push_back({"bad deployment JSON", texts});
  cases.back().texts.deployment = "{";
  cases.push_back({"deployment without domains", texts});
  cases.back().texts.deployment = R"({"backendUrl": "x"})";
  cases.push_back({"unknown placeholder", texts});
  // ${nope} names a placeholder that the deployment does not define.
  cases.back().texts.policies = R"({"production": [["img-src", ["${nope}"]]]})";
  cases.push_back({"manifest without windows", texts});
  cases.back().texts.manifest = R"({"productName": "x"})";
  cases.push_back({"grants not a list", texts});
  cases.back().texts.permissions = R"({"grants": {"window": "all"}})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(build_context(c.texts, table_with_index(), "").ok());
  }
  // Even with valid texts, an asset table without /index.html is refused.
  EXPECT_FALSE(build_context(texts, hearthkit::AssetTable{}, "").ok());
}

class DeploymentUpdateKey : public ::testing::TestWithParam<const char*> {};

TEST_P(DeploymentUpdateKey, IsAMinisignPublicKey) {
  const auto context = build_context(repository_texts(GetParam()), table_with_index(), "");
  ASSERT_TRUE(context.ok()) << context.error().message;
  // The length is checked apart from parsing, so a truncated key fails here with a clear count.
  EXPECT_EQ(context->manifest.updater.pubkey.size(), 152U);
  const auto key = hearthkit::parse_minisign_public_key(context->manifest.updater.pubkey);
  EXPECT_TRUE(key.ok()) << key.error().message;
}

INSTANTIATE_TEST_SUITE_P(Deployments, DeploymentUpdateKey, ::testing::Values("local", "hosted"));
// Every grant belongs to window "main"; the expected per-service counts add up to 121
// (8+4+5+22+8+1+12+4+29+1+17+2+1+4+3), matching the total checked below.
TEST(PermissionTableTest, GrantsTheMainWindowItsOperationsPerService) {
  const auto table = nlohmann::json::parse(read("host/config/permissions.json"));
  const auto permissions = parse_permissions(table);
  ASSERT_TRUE(permissions.ok()) << permissions.error().message;
  std::map<std::string, int> counts;
  for (const auto& grant : permissions->grants()) {
    EXPECT_EQ(grant.window, "main");
    ++counts[grant.service];
  }
  const std::map<std::string, int> expected{
      {"app", 8},           {"event", 4},  {"image", 5},   {"menu", 22},   {"path", 8},
      {"resources", 1},     {"tray", 12},  {"webview", 4}, {"window", 29}, {"deep-link", 1},
      {"notification", 17}, {"opener", 2}, {"process", 1}, {"updater", 4}, {"window-state", 3}};
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(permissions->grants().size(), 121U);
}

TEST(PermissionTableTest, RefusesWhatTheWindowMayNotDo) {
  const auto permissions =
      parse_permissions(nlohmann::json::parse(read("host/config/permissions.json")));
  ASSERT_TRUE(permissions.ok());
  const hearthkit::Caller main{"main", true};
  // These window operations have no grant, so the page cannot move, resize, hide, show, close or
  // drag its window.
  for (const char* operation : {"close", "destroy", "set_position", "set_size", "hide", "show",
                                "set_focus", "minimize", "start_dragging"}) {
    SCOPED_TRACE(operation);
    EXPECT_FALSE(permissions->check(main, "window", operation).ok());
  }
  EXPECT_FALSE(permissions->check(main, "process", "exit").ok());
  EXPECT_TRUE(permissions->check(main, "window", "is_maximized").ok());
  // The same operation is refused when the caller's flag is false, and for any window other than
  // "main".
  EXPECT_FALSE(permissions->check({"main", false}, "window", "is_maximized").ok());
  EXPECT_FALSE(permissions->check({"other", true}, "window", "is_maximized").ok());
}

struct ScopeCase {
  const char* url;
  bool allowed;
};

class OpenerScopeTest : public ::testing::TestWithParam<ScopeCase> {};

// Only http, https, mailto and tel addresses open; the app's own deep-link scheme, file,
// javascript and ftp do not, and neither does an empty string.
TEST_P(OpenerScopeTest, OpensOnlyWebMailAndTelephoneAddresses) {
  const auto permissions =
      parse_permissions(nlohmann::json::parse(read("host/config/permissions.json")));
  ASSERT_TRUE(permissions.ok());
  const auto status = permissions->check({"main", true}, "opener", "open_url",
                                         nlohmann::json{{"url", GetParam().url}});
  EXPECT_EQ(status.ok(), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Urls, OpenerScopeTest,
                         ::testing::Values(ScopeCase{"https://example.com/a?b", true},
                                           ScopeCase{"http://example.com", true},
                                           ScopeCase{"mailto:someone@example.com", true},
                                           ScopeCase{"tel:+4412345", true},
                                           ScopeCase{"file:///etc/passwd", false},
                                           ScopeCase{"javascript:alert(1)", false},
                                           ScopeCase{"banterly-desktop://auth/callback", false},
                                           ScopeCase{"ftp://example.com", false},
                                           ScopeCase{"", false}));

TEST(PermissionTableTest, AMissingScopedArgumentIsRefused) {
  const auto permissions =
      parse_permissions(nlohmann::json::parse(read("host/config/permissions.json")));
  ASSERT_TRUE(permissions.ok());
  // A scoped argument that is not a string, or is absent, is refused; reveal_item_in_dir has no
  // scope and passes with no arguments.
  EXPECT_FALSE(permissions->check({"main", true}, "opener", "open_url", {{"url", 3}}).ok());
  EXPECT_FALSE(permissions->check({"main", true}, "opener", "open_url", {}).ok());
  EXPECT_TRUE(permissions->check({"main", true}, "opener", "reveal_item_in_dir", {}).ok());
}

}  // namespace
}  // namespace banterly
