#pragma once

#include <string>

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"
#include "keychain.hpp"

namespace banterly::secrets {

/// The keychain entry for a key: service = the application identifier, account = key.
hearthkit::Result<Entry> entry(const hearthkit::AppHandle& app, const std::string& key);

/// `secret_get`: the stored text, or null when nothing is stored under the key.
hearthkit::CommandResult secret_get(const hearthkit::AppHandle& app, const std::string& key);

/// `secret_set`: stores the value under the key, replacing an earlier one; answers null.
hearthkit::CommandResult secret_set(const hearthkit::AppHandle& app, const std::string& key,
                                    const std::string& value);

/// `secret_delete`: removes the key's item; answers null, also when there was none.
hearthkit::CommandResult secret_delete(const hearthkit::AppHandle& app, const std::string& key);

}  // namespace banterly::secrets
