#pragma once

#include <string_view>
#include <vector>

#include "backend/db/database.hpp"

namespace banterly::db {

/// One schema step. Steps run in order, each once, recorded in PRAGMA user_version (SQLite) or
/// the schema_version table (PostgreSQL).
struct Migration {
  int version;
  std::string_view sql;
};

/// Every schema step of the store in one dialect, oldest first. Add new steps at the end of both
/// lists with the same number; never edit old ones. PostgreSQL's first step is SQLite's first
/// five at once.
const std::vector<Migration>& migrations(Dialect dialect);

/// Brings the database up to the newest version (SQLite: one transaction per step; PostgreSQL:
/// all steps in one transaction, once across processes starting together).
void migrate(Database& db);

}  // namespace banterly::db
