#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "hearthkit/result.hpp"

namespace banterly::secrets {

/// Names one generic secret in the user's default keyring: (service, account).
struct Entry {
  std::string service;
  std::string account;
};

/// The item's secret as text; nullopt when no item exists. Stored bytes that are not UTF-8 are
/// an error ("Data is not UTF-8 encoded"); so is every failure of the Secret Service.
hearthkit::Result<std::optional<std::string>> read_password(const Entry& entry);

/// Creates the item or replaces its secret.
hearthkit::Status write_password(const Entry& entry, std::string_view password);

/// Deletes the item; a missing item is success.
hearthkit::Status delete_password(const Entry& entry);

/// What one search of a service's items found.
struct ServiceItems {
  /// The secrets that read as they would one at a time: of accounts with one item, in an
  /// unlocked collection, holding UTF-8. The rest are left to a read of that entry.
  std::map<std::string, std::string> values;
  /// Every account with an item, readable here or not.
  std::set<std::string> accounts;
  /// Whether every item was unlocked and named its account: only then does a key missing from
  /// `accounts` surely have no item.
  bool complete = true;
};

/// Every item of one service, in one search.
hearthkit::Result<ServiceItems> read_service(const std::string& service);

}  // namespace banterly::secrets
