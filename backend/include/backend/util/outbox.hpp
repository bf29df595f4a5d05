#pragma once

#include <string>

#include "backend/config.hpp"

namespace banterly {

/// Writes an e-mail the backend would send into the data folder's outbox (one .eml file each).
void write_outbox(const Config& config, const std::string& to, const std::string& subject,
                  const std::string& body);

}  // namespace banterly
