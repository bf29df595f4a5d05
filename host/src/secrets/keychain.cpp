#include "keychain.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace banterly::secrets {
namespace {

// Lookups match on the attributes alone, so items written by other tools for the same service
// and account are found too.
const SecretSchema kSchema = {"co.lumenfold.banterly.Secret",
                              SECRET_SCHEMA_DONT_MATCH_NAME,
                              {
                                  {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                              },
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

struct ValueDeleter {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

struct ListDeleter {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

// The account attribute of a search result that is an item.
std::optional<std::string> account_of(gpointer result) {
  if (!SECRET_IS_ITEM(result)) return std::nullopt;
  GHashTable* attributes = secret_item_get_attributes(SECRET_ITEM(result));
  const auto* account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"));
  std::optional<std::string> name;
  if (account != nullptr) name = account;
  g_hash_table_unref(attributes);
  return name;
}

hearthkit::Error to_error(GError* raw) {
  ErrorPtr error(raw);
  return hearthkit::Error{error ? error->message : "unknown Secret Service failure"};
}

}  // namespace

hearthkit::Result<std::optional<std::string>> read_password(const Entry& entry) {
  GError* error = nullptr;
  ValuePtr value(secret_password_lookup_binary_sync(&kSchema, nullptr, &error, "service",
                                                    entry.service.c_str(), "account",
                                                    entry.account.c_str(), nullptr));
  if (error != nullptr) return to_error(error);
  if (!value) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  if (g_utf8_validate(bytes, static_cast<gssize>(length), nullptr) == FALSE) {
    return hearthkit::Error{"Data is not UTF-8 encoded"};
  }
  return std::optional<std::string>{std::string(bytes, length)};
}

hearthkit::Status write_password(const Entry& entry, std::string_view password) {
  const std::string label = entry.service + ": " + entry.account;
  ValuePtr value(
      secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
  GError* error = nullptr;
  secret_password_store_binary_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                    nullptr, &error, "service", entry.service.c_str(), "account",
                                    entry.account.c_str(), nullptr);
  if (error != nullptr) return to_error(error);
  return hearthkit::success();
}

hearthkit::Status delete_password(const Entry& entry) {
  GError* error = nullptr;
  // FALSE without an error means nothing matched, which is success here.
  secret_password_clear_sync(&kSchema, nullptr, &error, "service", entry.service.c_str(), "account",
                             entry.account.c_str(), nullptr);
  if (error != nullptr) return to_error(error);
  return hearthkit::success();
}

hearthkit::Result<ServiceItems> read_service(const std::string& service) {
  GError* raw = nullptr;
  // No unlocking: a prompt at start-up, before the window shows, would be a surprise; items of
  // a locked collection are left to the live read, which unlocks as it always has.
  std::unique_ptr<GList, ListDeleter> items(secret_password_search_sync(
      &kSchema, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &raw, "service", service.c_str(), nullptr));
  if (raw != nullptr) return to_error(raw);
  // Which of two items for one account a lookup finds is the Secret Service's choice: such
  // accounts are left to it.
  std::map<std::string, int> items_of;
  ServiceItems found;
  for (GList* at = items.get(); at != nullptr; at = at->next) {
    // A locked item may not show its attributes, so it may be the item of any key.
    auto account = account_of(at->data);
    if (!account || secret_item_get_locked(SECRET_ITEM(at->data)) != FALSE) found.complete = false;
    if (account) ++items_of[*account];
  }
  for (const auto& [account, count] : items_of) found.accounts.insert(account);
  for (GList* at = items.get(); at != nullptr; at = at->next) {
    auto account = account_of(at->data);
    if (!account || items_of[*account] != 1) continue;
    ValuePtr secret(secret_item_get_secret(SECRET_ITEM(at->data)));
    if (!secret) continue;
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret.get(), &length);
    if (g_utf8_validate(bytes, static_cast<gssize>(length), nullptr) != FALSE) {
      found.values.emplace(std::move(*account), std::string(bytes, length));
    }
  }
  return found;
}

}  // namespace banterly::secrets
