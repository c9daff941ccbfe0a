#pragma once
// The system's secret store on Linux: the Secret Service over D-Bus
// (GNOME Keyring, KWallet), reached through libsecret.
#include <memory>

#include "history/credential_store.h"

namespace oak {

std::shared_ptr<SecretBackend> makeSystemSecretBackend();

}  // namespace oak
