#pragma once

#include "hearthkit/assets.hpp"
#include "hearthkit/manifest.hpp"
#include "hearthkit/permissions.hpp"

namespace hearthkit {

/// What the shell is built from: the manifest, the built-in files and the permission table.
struct Context {
  Manifest manifest;
  AssetTable assets;
  PermissionTable permissions;
};

}  // namespace hearthkit
