/*
 * Implements the secret_get, secret_set and secret_delete commands on top of the keychain
 * functions. Each item's service is the application identifier and its account is the caller's
 * key. Each command builds that entry first, returns keychain failures as command errors, and
 * answers JSON null when no item exists and after a successful write or delete.
 */
#include "secrets.hpp"

namespace banterly::secrets {

hearthkit::Result<Entry> entry(const hearthkit::AppHandle& app, const std::string& key) {
  const std::string& service = app.context().manifest.identity.identifier;
  // Without an identifier there is no service to key items by, so the command fails before the
  // keychain is reached.
  if (service.empty()) return hearthkit::Error{"the application has no identifier"};
  return Entry{service, key};
}

hearthkit::CommandResult secret_get(const hearthkit::AppHandle& app, const std::string& key) {
  auto item = entry(app, key);
  if (!item) return item.error();
  auto password = read_password(*item);
  if (!password) return password.error();
  // A missing item answers JSON null rather than an error.
  if (!*password) return hearthkit::Json(nullptr);
  return hearthkit::Json(std::move(**password));
}

hearthkit::CommandResult secret_set(const hearthkit::AppHandle& app, const std::string& key,
                                    const std::string& value) {
  auto item = entry(app, key);
  if (!item) return item.error();
  if (auto status = write_password(*item, value); !status) return status.error();
  return hearthkit::Json(nullptr);
}

hearthkit::CommandResult secret_delete(const hearthkit::AppHandle& app, const std::string& key) {
  auto item = entry(app, key);
  if (!item) return item.error();
  if (auto status = delete_password(*item); !status) return status.error();
  return hearthkit::Json(nullptr);
}

}  // namespace banterly::secrets
