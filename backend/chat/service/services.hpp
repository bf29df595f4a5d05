#pragma once

#include "backend/config.hpp"
#include "backend/db/sql_store.hpp"
#include "backend/realtime/publisher.hpp"
#include "backend/storage/file_store.hpp"

namespace banterly::chat {

/// What every chat call may use; owned by the server, which outlives the routes.
struct Services {
  const Config& config;
  db::SqlStore& store;
  storage::FileStore& files;
  realtime::Publisher& publisher;
};

}  // namespace banterly::chat
