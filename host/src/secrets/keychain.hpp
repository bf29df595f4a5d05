#pragma once

#include <map>
#include <optional>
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

/// Every readable item of one service as (account, secret), in one search: accounts that name
/// more than one item, items of locked collections and secrets that are not UTF-8 are left
/// out, so that a read of one entry answers those as it always has.
hearthkit::Result<std::map<std::string, std::string>> read_service(const std::string& service);

}  // namespace banterly::secrets
