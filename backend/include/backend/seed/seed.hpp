#pragma once

#include <string>
#include <vector>

#include "backend/db/store.hpp"
#include "backend/storage/file_store.hpp"

namespace banterly::seed {

/// A demo account: it signs in with its e-mail address and kDemoPassword.
struct DemoUser {
  const char* id;
  const char* email;
  const char* full_name;
};

/// The password of every demo account (documented in backend/README.md).
inline constexpr const char* kDemoPassword = "banterly-demo";

/// The demo accounts, in a fixed order with fixed ids.
const std::vector<DemoUser>& demo_users();

/// Fills an empty database with demo data: users, a space with hubs of each kind, channels of
/// each kind, messages with a thread, reactions and an attachment. Returns false (and changes
/// nothing) when the database already has users. Later parts add their demo data here.
bool seed_demo(db::Store& store, storage::FileStore& files);

}  // namespace banterly::seed
