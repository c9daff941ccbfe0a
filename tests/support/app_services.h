#pragma once
// What an App under test reaches beyond the program through: a credential
// store in memory and Linux's bookmarks (none), unless a test brings its own.
#include <memory>

#include "app/app.h"
#include "history/credential_store.h"
#include "platform/bookmarks.h"

namespace oak::test {

inline Facilities testFacilities(
    std::shared_ptr<SecretBackend> secrets = makeMemorySecretBackend(),
    std::shared_ptr<BookmarkPlatform> bookmarks = makeSystemBookmarks()) {
  return {std::move(secrets), std::move(bookmarks)};
}

}  // namespace oak::test
