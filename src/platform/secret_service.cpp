#include "platform/secret_service.h"

#include "platform/secret_schema.h"

namespace oak {

namespace {

struct AttributesDeleter {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, AttributesDeleter>;

Attributes serviceAttributes(const std::string& service) {
  return Attributes(
      secret_attributes_build(credentialSchema(), "service", service.c_str(), nullptr));
}

// The store's own error number; 0 means success, so an error without a
// number of its own becomes -1.
std::int32_t statusOf(GError* error) {
  std::int32_t code = error ? error->code : 0;
  if (error) g_error_free(error);
  return code != 0 ? code : -1;
}

StoredSecret secretOf(SecretItem* item) {
  StoredSecret out;
  GHashTable* attributes = secret_item_get_attributes(item);
  if (auto* account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"))) {
    out.account = account;
  }
  g_hash_table_unref(attributes);
  if (SecretValue* value = secret_item_get_secret(item)) {
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    out.data.assign(bytes, length);
    secret_value_unref(value);
  }
  return out;
}

class SecretServiceBackend final : public SecretBackend {
 public:
  std::int32_t read(const std::string& service, StoredSecret& out) override {
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        nullptr, credentialSchema(), serviceAttributes(service).get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error);
    if (error) return statusOf(error);
    if (!items) return kSecretNotFound;
    out = secretOf(SECRET_ITEM(items->data));
    g_list_free_full(items, g_object_unref);
    return 0;
  }

  // Every earlier entry goes first, so a failed store leaves none behind.
  std::int32_t write(const std::string& service, const std::string& label,
                     const std::string& account, const std::string& data) override {
    erase(service);
    Attributes attributes(secret_attributes_build(credentialSchema(), "service", service.c_str(),
                                                  "account", account.c_str(), nullptr));
    SecretValue* value =
        secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain");
    GError* error = nullptr;
    gboolean stored = secret_password_storev_binary_sync(credentialSchema(), attributes.get(),
                                                         SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                         value, nullptr, &error);
    secret_value_unref(value);
    return stored && !error ? 0 : statusOf(error);
  }

  // Each round removes what it finds; a bounded number of rounds catches
  // entries added meanwhile without looping on a store that misbehaves.
  void erase(const std::string& service) override {
    Attributes attributes = serviceAttributes(service);
    for (int round = 0; round < 16; ++round) {
      GError* error = nullptr;
      gboolean removed =
          secret_password_clearv_sync(credentialSchema(), attributes.get(), nullptr, &error);
      if (error) g_error_free(error);
      if (!removed || error) break;
    }
  }
};

}  // namespace

const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      .name = "com.oakscribe.GitHubCredential",
      .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
      .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      .reserved = 0,
      .reserved1 = nullptr,
      .reserved2 = nullptr,
      .reserved3 = nullptr,
      .reserved4 = nullptr,
      .reserved5 = nullptr,
      .reserved6 = nullptr,
      .reserved7 = nullptr,
  };
  return &schema;
}

std::shared_ptr<SecretBackend> makeSystemSecretBackend() {
  return std::make_shared<SecretServiceBackend>();
}

}  // namespace oak
