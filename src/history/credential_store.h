#pragma once
// The one secret the program keeps: the GitHub token and login, in the
// system's secret store. The store itself sits behind SecretBackend so the
// dev server and tests can use one in memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace oak {

inline constexpr const char* kCredentialService = "com.oakscribe.github";
inline constexpr const char* kCredentialLabel = "Oakscribe — GitHub sign-in";
inline constexpr const char* kUnknownLogin = "x-access-token";

struct StoredSecret {
  std::optional<std::string> account;
  std::string data;
};

// Status codes: 0 is success; anything else is the store's own error number.
inline constexpr std::int32_t kSecretNotFound = -25300;

class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  virtual std::int32_t read(const std::string& service, StoredSecret& out) = 0;
  virtual std::int32_t write(const std::string& service, const std::string& label,
                             const std::string& account, const std::string& data) = 0;
  virtual void erase(const std::string& service) = 0;
};

std::shared_ptr<SecretBackend> makeMemorySecretBackend();

struct KeychainEntry {
  std::string account;
  std::string token;
  bool found = false;
};

KeychainEntry keychainRead(SecretBackend& store);
Status keychainWrite(SecretBackend& store, const std::string& account, const std::string& token);
void keychainErase(SecretBackend& store);

struct CurrentAccount {
  bool signedIn = false;
  std::string login;
};
CurrentAccount currentAccount(SecretBackend& store);

}  // namespace oak
