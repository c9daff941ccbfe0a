#pragma once
// The GitHub credential's item in the Secret Service: attributes `service`
// and `account`, matched by attribute alone, so an entry another tool wrote
// under the same service counts too.
#include <libsecret/secret.h>

namespace oak {

const SecretSchema* credentialSchema();

}  // namespace oak
