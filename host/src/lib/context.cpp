/*
 * Turns the four compiled-in JSON texts into a hearthkit context. The deployment supplies origin
 * strings, which are substituted into the policy directive tables and the updater settings. The
 * manifest, permission table and asset table are then placed into the context. Every step returns
 * the first problem it meets as an Error, so a failed build never hands back a partly filled
 * context. build_context parses all four texts, derives sources, policies and permissions, and
 * only then reads the manifest fields.
 */
#include "context.hpp"

#include <nlohmann/json.hpp>

namespace banterly {
namespace {

using hearthkit::Error;
using nlohmann::json;

// Passing allow_exceptions = false makes malformed text come back as a discarded value instead of
// throwing. `what` names the text in the error.
hearthkit::Result<json> parse_json(const std::string& text, const std::string& what) {
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return Error{what + " is not valid JSON"};
  return value;
}

// Replaces every "${name}" in `text` by the deployment value of that name.
hearthkit::Result<std::string> substitute(std::string text,
                                          const std::map<std::string, std::string>& values) {
  for (std::size_t start = text.find("${"); start != std::string::npos;
       start = text.find("${", start)) {
    const auto end = text.find('}', start);
    // Only a "}" after the "${" closes it, so "${web" with nothing after it fails the whole build.
    if (end == std::string::npos) return Error{"unterminated placeholder in " + text};
    const std::string name = text.substr(start + 2, end - start - 2);
    const auto value = values.find(name);
    if (value == values.end()) return Error{"unknown placeholder ${" + name + "}"};
    text.replace(start, end - start + 1, value->second);
    start += value->second.size();
  }
  return text;
}

// All four domains must be strings, and a missing "secure" counts as true. The keys of the
// returned map are the placeholder names that policies and updater texts may use.
hearthkit::Result<std::map<std::string, std::string>> deployment_sources(const json& deployment) {
  for (const char* key : {"backendDomain", "storageDomain", "gifDomain", "webDomain"}) {
    if (!deployment.contains(key) || !deployment[key].is_string()) {
      return Error{std::string("the deployment lacks ") + key};
    }
  }
  const bool secure = deployment.value("secure", true);
  const auto any_subdomain = [&](const char* scheme, const char* key) {
    const std::string domain = deployment[key].get<std::string>();
    return secure ? std::string(scheme) + "s://*." + domain : std::string(scheme) + "://" + domain;
  };
  const std::string web = deployment["webDomain"].get<std::string>();
  // "web" never gets a wildcard. The updater entries are optional and default to empty text.
  return std::map<std::string, std::string>{
      {"backend", any_subdomain("http", "backendDomain")},
      {"realtime", any_subdomain("ws", "backendDomain")},
      {"storage", any_subdomain("http", "storageDomain")},
      {"gif", any_subdomain("http", "gifDomain")},
      {"web", (secure ? "https://" : "http://") + web},
      {"updateEndpoint", deployment.value("updateEndpoint", "")},
      {"updatePubkey", deployment.value("updatePubkey", "")},
  };
}

hearthkit::Result<std::string> write_policy(const json& directives,
                                            const std::map<std::string, std::string>& sources) {
  if (!directives.is_array()) return Error{"a policy must be a list of directives"};
  std::string policy;
  for (const auto& directive : directives) {
    if (!directive.is_array() || directive.size() != 2 || !directive[0].is_string() ||
        !directive[1].is_array()) {
      return Error{"a directive must be [name, [sources…]]"};
    }
    if (!policy.empty()) policy += "; ";
    policy += directive[0].get<std::string>();
    for (const auto& source : directive[1]) {
      if (!source.is_string()) return Error{"a policy source must be a text"};
      auto text = substitute(source.get<std::string>(), sources);
      if (!text) return text.error();
      policy += " " + *text;
    }
  }
  return policy;
}

// Only "label" is required, and every other field falls back to the default shown. A value of the
// wrong type makes at/get/value throw a json exception, which the try block in build_context turns
// into an error.
hearthkit::Result<hearthkit::WindowDefinition> parse_window(const json& window) {
  if (!window.is_object() || !window.contains("label")) return Error{"a window needs a label"};
  hearthkit::WindowDefinition definition;
  definition.label = window.at("label").get<std::string>();
  definition.content = window.value("url", "index.html");
  definition.title = window.value("title", "");
  definition.width = window.value("width", 800);
  definition.height = window.value("height", 600);
  if (window.contains("minWidth")) definition.min_width = window["minWidth"].get<int>();
  if (window.contains("minHeight")) definition.min_height = window["minHeight"].get<int>();
  definition.resizable = window.value("resizable", true);
  definition.visible = window.value("visible", true);
  definition.focus = window.value("focus", true);
  definition.decorations = window.value("decorations", true);
  definition.fullscreen = window.value("fullscreen", false);
  definition.maximized = window.value("maximized", false);
  definition.shell_file_drop = window.value("dragDropEnabled", false);
  definition.zoom_hotkeys = window.value("zoomHotkeysEnabled", false);
  return definition;
}

}  // namespace

hearthkit::Result<std::pair<std::string, std::string>> build_policies(const json& deployment,
                                                                      const json& policies) {
  auto sources = deployment_sources(deployment);
  if (!sources) return sources.error();
  if (!policies.is_object()) return Error{"the policies must be an object"};
  // A missing "production" or "development" key gives a null value, which write_policy rejects as
  // not a list, so both keys are required.
  auto production = write_policy(policies.value("production", json()), *sources);
  if (!production) return production.error();
  auto development = write_policy(policies.value("development", json()), *sources);
  if (!development) return development.error();
  return std::make_pair(std::move(*production), std::move(*development));
}

// Each operation listed under a service in "grants" becomes one grant. "scopes" is optional and
// maps service, then operation, to an argument name and a list of allowed patterns.
hearthkit::Result<hearthkit::PermissionTable> parse_permissions(const json& table) {
  if (!table.is_object() || !table.contains("grants") || !table["grants"].is_object()) {
    return Error{"the permission table needs a grants object"};
  }
  // Every grant is bound to this one window label, which is "main" unless the table names another.
  const std::string window = table.value("window", "main");
  std::vector<hearthkit::CommandGrant> grants;
  for (const auto& [service, operations] : table["grants"].items()) {
    if (!operations.is_array()) return Error{"the grants of " + service + " must be a list"};
    for (const auto& operation : operations) {
      if (!operation.is_string()) return Error{"a grant of " + service + " must be a text"};
      grants.push_back({service, operation.get<std::string>(), window});
    }
  }
  std::vector<hearthkit::ArgumentScope> scopes;
  // A missing scopes key counts as an empty object. A present key that is not an object is
  // rejected.
  const json scope_table = table.value("scopes", json::object());
  if (!scope_table.is_object()) return Error{"the scopes must be an object"};
  for (const auto& [service, operations] : scope_table.items()) {
    if (!operations.is_object()) return Error{"the scopes of " + service + " must be an object"};
    for (const auto& [operation, scope] : operations.items()) {
      if (!scope.is_object() || !scope.contains("argument") || !scope["argument"].is_string() ||
          !scope.contains("allow") || !scope["allow"].is_array()) {
        return Error{"the scope of " + service + "." + operation + " needs argument and allow"};
      }
      // The allow list starts empty and is filled from the patterns below.
      hearthkit::ArgumentScope entry{service, operation, scope["argument"].get<std::string>(), {}};
      for (const auto& pattern : scope["allow"]) {
        if (!pattern.is_string()) return Error{"a scope pattern must be a text"};
        entry.allow.push_back(pattern.get<std::string>());
      }
      scopes.push_back(std::move(entry));
    }
  }
  return hearthkit::PermissionTable(std::move(grants), std::move(scopes));
}

// Parses all four texts before using any of them, so a syntax error in any file is reported before
// problems with content.
hearthkit::Result<hearthkit::Context> build_context(const ConfigTexts& texts,
                                                    hearthkit::AssetTable assets,
                                                    std::string default_icon_png) {
  auto deployment = parse_json(texts.deployment, "the deployment file");
  if (!deployment) return deployment.error();
  auto manifest_json = parse_json(texts.manifest, "the manifest");
  if (!manifest_json) return manifest_json.error();
  auto policies_json = parse_json(texts.policies, "the policies");
  if (!policies_json) return policies_json.error();
  auto permissions_json = parse_json(texts.permissions, "the permission table");
  if (!permissions_json) return permissions_json.error();

  // These sources are needed here for the updater substitutions. build_policies derives its own
  // copy from the same deployment.
  auto sources = deployment_sources(*deployment);
  if (!sources) return sources.error();
  auto policies = build_policies(*deployment, *policies_json);
  if (!policies) return policies.error();
  auto permissions = parse_permissions(*permissions_json);
  if (!permissions) return permissions.error();
  // Asset keys carry a leading slash, and index.html is the only entry checked.
  if (assets.find("/index.html") == nullptr) return Error{"the built-in UI lacks index.html"};

  hearthkit::Context context;
  hearthkit::Manifest& manifest = context.manifest;
  const json& m = *manifest_json;
  // at() throws on a missing key, and the conversions throw on a wrong type. This try block turns
  // either into a single "manifest is incomplete" error.
  try {
    manifest.identity = {m.at("productName"), m.at("version"), m.at("identifier"),
                         m.at("packageName"), m.at("description")};
    for (const auto& window : m.at("windows")) {
      auto definition = parse_window(window);
      if (!definition) return definition.error();
      manifest.windows.push_back(std::move(*definition));
    }
    // A manifest must list its deep-link schemes, even if the list is empty.
    manifest.deep_link_schemes = m.at("deepLink").at("schemes").get<std::vector<std::string>>();
    // Updater endpoints and the key may hold placeholders such as "${updateEndpoint}", so the
    // deployment can supply them. An unknown name fails the build.
    for (const auto& endpoint : m.at("updater").at("endpoints")) {
      auto text = substitute(endpoint.get<std::string>(), *sources);
      if (!text) return text.error();
      manifest.updater.endpoints.push_back(std::move(*text));
    }
    auto pubkey = substitute(m.at("updater").at("pubkey").get<std::string>(), *sources);
    if (!pubkey) return pubkey.error();
    manifest.updater.pubkey = std::move(*pubkey);
    if (m.contains("devUrl")) manifest.dev_url = m["devUrl"].get<std::string>();
  } catch (const json::exception& e) {
    return Error{std::string("the manifest is incomplete: ") + e.what()};
  }
  // The moves into the context happen only after every check has passed.
  manifest.production_policy = std::move(policies->first);
  manifest.development_policy = std::move(policies->second);
  manifest.default_icon_png = std::move(default_icon_png);
  context.assets = std::move(assets);
  context.permissions = std::move(*permissions);
  return context;
}

}  // namespace banterly
