#include "history/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "platform/secret_schema.h"
#include "platform/secret_service.h"

namespace oak {
namespace {

// The system store is only tested inside a private keyring session
// (tests/history/keyring_session.sh), which says so through this variable:
// "session" with a running keyring, "absent" with no D-Bus session at all.
std::string_view keyringMode() {
  const char* mode = std::getenv("OAKSCRIBE_TEST_KEYRING");
  return mode ? mode : "";
}

// The store seen from outside the program: our service's items, for
// counting them and for planting entries the program itself never writes.
struct SystemItem {
  std::string label;
  std::string account;
};

std::vector<SystemItem> systemItems() {
  GHashTable* attributes =
      secret_attributes_build(credentialSchema(), "service", kCredentialService, nullptr);
  GError* error = nullptr;
  GList* found = secret_service_search_sync(nullptr, credentialSchema(), attributes,
                                            SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error) g_error_free(error);
  std::vector<SystemItem> items;
  for (GList* it = found; it; it = it->next) {
    SecretItem* item = SECRET_ITEM(it->data);
    gchar* label = secret_item_get_label(item);
    GHashTable* attrs = secret_item_get_attributes(item);
    auto* account = static_cast<const char*>(g_hash_table_lookup(attrs, "account"));
    items.push_back({label ? label : "", account ? account : "(none)"});
    g_hash_table_unref(attrs);
    g_free(label);
  }
  g_list_free_full(found, g_object_unref);
  return items;
}

void plantSystemItem(const char* account, std::string_view secret) {
  GHashTable* attributes =
      account ? secret_attributes_build(credentialSchema(), "service", kCredentialService,
                                        "account", account, nullptr)
              : secret_attributes_build(credentialSchema(), "service", kCredentialService, nullptr);
  SecretValue* value =
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  secret_password_storev_binary_sync(credentialSchema(), attributes, SECRET_COLLECTION_DEFAULT,
                                     "planted", value, nullptr, &error);
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  ASSERT_EQ(error, nullptr) << error->message;
}

enum class Store { memory, system };

class CredentialStore : public testing::TestWithParam<Store> {
 protected:
  void SetUp() override {
    if (GetParam() == Store::system) {
      if (keyringMode() != "session") {
        GTEST_SKIP() << "runs in the secret_store_keyring suite";
      }
      store_ = makeSystemSecretBackend();
    } else {
      store_ = makeMemorySecretBackend();
    }
    keychainErase(*store_);
  }
  bool system() const { return GetParam() == Store::system; }

  std::shared_ptr<SecretBackend> store_;
};

INSTANTIATE_TEST_SUITE_P(Backends, CredentialStore, testing::Values(Store::memory, Store::system),
                         [](const auto& info) {
                           return info.param == Store::memory ? "Memory" : "System";
                         });

TEST_P(CredentialStore, NothingStoredReadsEmpty) {
  KeychainEntry entry = keychainRead(*store_);
  EXPECT_EQ(entry.account, "");
  EXPECT_EQ(entry.token, "");
  EXPECT_FALSE(entry.found);
  EXPECT_FALSE(currentAccount(*store_).signedIn);
}

TEST_P(CredentialStore, SecondWriteReplacesTheFirst) {
  ASSERT_TRUE(keychainWrite(*store_, "first", "token-one"));
  ASSERT_TRUE(keychainWrite(*store_, "second", "token-two"));
  KeychainEntry entry = keychainRead(*store_);
  EXPECT_EQ(entry.account, "second");
  EXPECT_EQ(entry.token, "token-two");
  EXPECT_TRUE(entry.found);
  if (system()) {
    auto items = systemItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "Oakscribe — GitHub sign-in");
    EXPECT_EQ(items[0].account, "second");
  }
}

TEST_P(CredentialStore, TokenBytesComeBackUnchanged) {
  const std::string tokens[] = {
      "gho_16C7e42F292c6912E7710c838347Ae178B4a",
      std::string("nul\0inside", 10),
      "\xff\xfe not UTF-8 \x80",
      "line\nbreak\r\n and tab\t",
      "ünïcødé — “quoted”",
      std::string(4096, 'x'),
  };
  for (const std::string& token : tokens) {
    SCOPED_TRACE(testing::PrintToString(token.substr(0, 20)));
    ASSERT_TRUE(keychainWrite(*store_, "writer", token));
    KeychainEntry entry = keychainRead(*store_);
    EXPECT_EQ(entry.token, token);
    EXPECT_TRUE(entry.found);
  }
}

TEST_P(CredentialStore, CurrentAccountFollowsTheStoredPair) {
  struct Case {
    const char* account;
    const char* token;
    bool signedIn;
    const char* login;
  } cases[] = {
      {"octo-writer", "t0ken", true, "octo-writer"},
      {"x-access-token", "t0ken", true, ""},
      {"octo-writer", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " / " + c.token);
    ASSERT_TRUE(keychainWrite(*store_, c.account, c.token));
    CurrentAccount account = currentAccount(*store_);
    EXPECT_EQ(account.signedIn, c.signedIn);
    EXPECT_EQ(account.login, c.login);
  }
}

TEST_P(CredentialStore, EraseSignsOut) {
  ASSERT_TRUE(keychainWrite(*store_, "writer", "t0ken"));
  keychainErase(*store_);
  EXPECT_FALSE(keychainRead(*store_).found);
  if (system()) {
    EXPECT_TRUE(systemItems().empty());
  }
}

class SystemSecretStore : public testing::Test {
 protected:
  void SetUp() override {
    if (keyringMode().empty()) GTEST_SKIP() << "runs in the secret_store_keyring suite";
  }
  std::shared_ptr<SecretBackend> store_ = makeSystemSecretBackend();
};

TEST_F(SystemSecretStore, ReadsEntriesOtherToolsLeft) {
  if (keyringMode() != "session") GTEST_SKIP() << "needs a running keyring";
  keychainErase(*store_);
  plantSystemItem(nullptr, "t0ken");
  KeychainEntry entry = keychainRead(*store_);
  EXPECT_EQ(entry.account, "");
  EXPECT_EQ(entry.token, "t0ken");
  EXPECT_TRUE(currentAccount(*store_).signedIn);

  keychainErase(*store_);
  plantSystemItem("writer", "");
  entry = keychainRead(*store_);
  EXPECT_EQ(entry.account, "writer");
  EXPECT_FALSE(entry.found);
  EXPECT_FALSE(currentAccount(*store_).signedIn);
}

TEST_F(SystemSecretStore, SeveralEntriesAllGoBeforeAWrite) {
  if (keyringMode() != "session") GTEST_SKIP() << "needs a running keyring";
  keychainErase(*store_);
  // An entry without an account first: the store replaces any entry whose
  // attributes cover the new one's.
  plantSystemItem(nullptr, "a");
  plantSystemItem("one", "b");
  plantSystemItem("two", "c");
  ASSERT_EQ(systemItems().size(), 3u);
  ASSERT_TRUE(keychainWrite(*store_, "writer", "t0ken"));
  auto items = systemItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].account, "writer");
}

TEST_F(SystemSecretStore, WithoutSecretServiceReadsSignedOutAndWritesFail) {
  if (keyringMode() != "absent") GTEST_SKIP() << "needs a missing D-Bus session";
  EXPECT_FALSE(keychainRead(*store_).found);
  EXPECT_FALSE(currentAccount(*store_).signedIn);
  Status written = keychainWrite(*store_, "writer", "secret-t0ken");
  ASSERT_FALSE(written);
  const std::string& message = written.error().message;
  ASSERT_TRUE(message.starts_with("keychain error ")) << message;
  EXPECT_NE(std::stoi(message.substr(15)), 0) << message;
  keychainErase(*store_);
}

}  // namespace
}  // namespace oak
