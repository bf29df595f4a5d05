#pragma once

#include <string_view>
#include <vector>

#include "backend/db/database.hpp"

namespace banterly::db {

/// One schema step. Steps run in order, each once, recorded in PRAGMA user_version.
struct Migration {
  int version;
  std::string_view sql;
};

/// Every schema step of this store, oldest first. Add new steps at the end; never edit old ones.
const std::vector<Migration>& migrations();

/// Brings the database up to the newest version inside one transaction per step.
void migrate(Database& db);

}  // namespace banterly::db
