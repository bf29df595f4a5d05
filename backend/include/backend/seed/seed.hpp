#pragma once

#include <string>
#include <vector>

#include "backend/config.hpp"
#include "backend/db/store.hpp"
#include "backend/storage/file_store.hpp"

namespace banterly::seed {

/// A demo account: it signs in with its e-mail address and the configured demo password.
struct DemoUser {
  const char* id;
  const char* email;
  const char* full_name;
};

/// The demo accounts, in a fixed order with fixed ids.
const std::vector<DemoUser>& demo_users();

/// Fills an empty database with demo data: users with `config.demo_password`, a space with
/// people in every role, hubs and channels of each kind, direct conversations, messages with a
/// thread, reactions, an attachment and a pending e-mailed invitation (its e-mail goes to the
/// outbox). Returns false (and changes nothing) when the database already has users. Later parts
/// add their demo data here.
bool seed_demo(const Config& config, db::Store& store, storage::FileStore& files);

}  // namespace banterly::seed
