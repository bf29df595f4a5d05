#pragma once

#include <string>

#include "backend/config.hpp"

namespace banterly::chat {

/// Writes an e-mail the service would send into the data folder's outbox (one .eml file each).
void write_outbox(const Config& config, const std::string& to, const std::string& subject,
                  const std::string& body);

}  // namespace banterly::chat
