#pragma once

#include <filesystem>
#include <string>

#include "backend/config.hpp"
#include "hearthkit/result.hpp"

namespace banterly {

/// Creates the data folder (mode 0700) when missing.
hearthkit::Status prepare_data_dir(const std::filesystem::path& dir);

/// Reads the signing secret of the data folder, creating it (mode 0600) on first start.
hearthkit::Result<std::string> load_or_create_secret(const std::filesystem::path& dir);

/// Runs the server until SIGINT or SIGTERM; returns the process exit code.
int serve(const Config& config);

/// Seeds the database of the data folder; returns the process exit code.
int run_seed(const Config& config);

}  // namespace banterly
