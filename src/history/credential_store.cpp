/*
 * Keeps the single GitHub credential behind a SecretBackend and supplies a backend that holds
 * entries in a mutex-guarded map for the life of the object. Reading, writing and erasing share
 * one service key, so a second write to the map replaces the earlier sign-in. currentAccount
 * builds on keychainRead and passes on the login but not the token.
 */
#include "history/credential_store.h"

#include <map>
#include <mutex>

namespace oak {

namespace {

class MemorySecretBackend final : public SecretBackend {
 public:
  std::int32_t read(const std::string& service, StoredSecret& out) override {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(service);
    if (it == entries_.end()) return kSecretNotFound;
    out = it->second;
    return 0;
  }
  std::int32_t write(const std::string& service, const std::string&, const std::string& account,
                     const std::string& data) override {
    std::lock_guard lock(mutex_);
    entries_[service] = StoredSecret{account, data};
    return 0;
  }
  void erase(const std::string& service) override {
    std::lock_guard lock(mutex_);
    entries_.erase(service);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, StoredSecret> entries_;
};

}  // namespace

std::shared_ptr<SecretBackend> makeMemorySecretBackend() {
  return std::make_shared<MemorySecretBackend>();
}

KeychainEntry keychainRead(SecretBackend& store) {
  StoredSecret secret;
  if (store.read(kCredentialService, secret) != 0) return {};
  // A successful read with empty data still counts as not found, and a missing account becomes an
  // empty string.
  return {secret.account.value_or(""), secret.data, !secret.data.empty()};
}

Status keychainWrite(SecretBackend& store, const std::string& account, const std::string& token) {
  std::int32_t status = store.write(kCredentialService, kCredentialLabel, account, token);
  if (status != 0) return fail("keychain error " + std::to_string(status));
  return {};
}

void keychainErase(SecretBackend& store) { store.erase(kCredentialService); }

CurrentAccount currentAccount(SecretBackend& store) {
  KeychainEntry entry = keychainRead(store);
  if (entry.token.empty()) return {};
  // This login stands for a token whose owner is not known: signed in, but with no name to show.
  if (entry.account == kUnknownLogin) return {true, ""};
  return {true, entry.account};
}

}  // namespace oak
