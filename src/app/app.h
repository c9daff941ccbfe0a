#pragma once
// The backend of one program run: it owns what the operations share (the
// settings, the secret store, the folder grants and the objects that own
// each lock) and hands it out as one Services (core/services.h).
#include <memory>
#include <mutex>

#include "core/config.h"
#include "core/services.h"
#include "documents/doc_files.h"
#include "documents/manuscript_order.h"
#include "history/credential_store.h"
#include "store/folder_grants.h"

namespace oak {

// What the backend reaches beyond the program through. Each program's main
// picks them (the system's store and bookmarks, or stand-ins); both are
// required.
struct Facilities {
  std::shared_ptr<SecretBackend> secrets;
  std::shared_ptr<BookmarkPlatform> bookmarks;
};

class App {
 public:
  explicit App(Facilities facilities, AppConfig config = {})
      : config_(std::move(config)),
        secrets_(std::move(facilities.secrets)),
        grants_(std::move(facilities.bookmarks)),
        services_(config_, *secrets_, grants_, orders_, moves_, trashMu_) {}

  Services& services() { return services_; }

 private:
  AppConfig config_;
  std::shared_ptr<SecretBackend> secrets_;
  GrantedFolders grants_;
  ManuscriptOrderWriter orders_;
  DocumentMoves moves_;
  std::mutex trashMu_;
  Services services_;
};

}  // namespace oak
