#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "hearthkit/context.hpp"
#include "hearthkit/result.hpp"

namespace banterly {

/// The configuration texts the context is built from, all compiled into the executable.
struct ConfigTexts {
  std::string deployment;   ///< deploy/<name>.json
  std::string manifest;     ///< host/config/manifest.json
  std::string policies;     ///< host/config/csp.json
  std::string permissions;  ///< host/config/permissions.json
};

/// Substitutes the deployment's origins into the policy tables and writes both policies.
hearthkit::Result<std::pair<std::string, std::string>> build_policies(
    const nlohmann::json& deployment, const nlohmann::json& policies);

/// Parses the permission table's JSON form: a window label and operations by service.
hearthkit::Result<hearthkit::PermissionTable> parse_permissions(const nlohmann::json& table);

/// Builds the application context: manifest with policies, asset table and permissions.
hearthkit::Result<hearthkit::Context> build_context(const ConfigTexts& texts,
                                                    hearthkit::AssetTable assets,
                                                    std::string default_icon_png);

}  // namespace banterly
