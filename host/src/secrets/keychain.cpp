/*
 * Stores, reads and deletes text secrets in the desktop Secret Service through libsecret's
 * synchronous calls, so each call blocks until the service answers. Every item is addressed by a
 * schema with two string attributes, service and account, filled from an Entry. GError and
 * SecretValue results are held in unique_ptr wrappers with custom deleters, so they are released
 * on every return path. to_error turns a GError into a hearthkit error carrying the service's own
 * message text.
 */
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

// Frees the GError with g_error_free once its ErrorPtr goes out of scope.
struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Drops the SecretValue reference handed over by the lookup or by secret_value_new.
struct ValueDeleter {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

// Takes ownership first, so the GError is freed after its message is copied into the result; a
// null pointer yields a fixed message instead of a dereference.
hearthkit::Error to_error(GError* raw) {
  ErrorPtr error(raw);
  return hearthkit::Error{error ? error->message : "unknown Secret Service failure"};
}

}  // namespace

hearthkit::Result<std::optional<std::string>> read_password(const Entry& entry) {
  GError* error = nullptr;
  // The attributes are name/value pairs ended by nullptr; no cancellable is passed.
  ValuePtr value(secret_password_lookup_binary_sync(&kSchema, nullptr, &error, "service",
                                                    entry.service.c_str(), "account",
                                                    entry.account.c_str(), nullptr));
  // The error is checked before the value, because a failed lookup also returns no value.
  if (error != nullptr) return to_error(error);
  // No error and no value means no item matched, which is an empty optional rather than a failure.
  if (!value) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The binary lookup yields raw bytes and a length, so validation uses that length; stored bytes
  // FF FE followed by "ok" fail here.
  if (g_utf8_validate(bytes, static_cast<gssize>(length), nullptr) == FALSE) {
    return hearthkit::Error{"Data is not UTF-8 encoded"};
  }
  // The length is passed so the copy does not stop at an embedded NUL byte.
  return std::optional<std::string>{std::string(bytes, length)};
}

// The label is only the item's display name, e.g. service "svc" and account "acct" give "svc:
// acct"; matching uses the attributes.
hearthkit::Status write_password(const Entry& entry, std::string_view password) {
  const std::string label = entry.service + ": " + entry.account;
  ValuePtr value(
      secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
  GError* error = nullptr;
  // A store whose attributes match an existing item replaces that item's secret, so writing twice
  // leaves one item.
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

}  // namespace banterly::secrets
