#pragma once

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

}  // namespace banterly::secrets
