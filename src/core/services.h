#pragma once
// What the operations reach beyond their arguments: the desktop shell, the
// build's settings, the secret store, and the objects that own each lock.
// The operation table hands it to every operation that takes it first; the
// program's App owns what it refers to. The types of the layers above are
// only named here, so that each module can take Services without this
// header reaching up to them.
#include <atomic>
#include <mutex>

#include "core/config.h"
#include "core/shell.h"

namespace oak {

class SecretBackend;
class GrantedFolders;
class ManuscriptOrderWriter;
class DocumentMoves;

class Services {
 public:
  Services(const AppConfig& config, SecretBackend& secrets, GrantedFolders& grants,
           ManuscriptOrderWriter& orders, DocumentMoves& moves, std::mutex& trashMu)
      : config(config),
        secrets(secrets),
        grants(grants),
        orders(orders),
        moves(moves),
        trashMu(trashMu) {}

  const AppConfig& config;
  SecretBackend& secrets;
  GrantedFolders& grants;
  ManuscriptOrderWriter& orders;
  DocumentMoves& moves;
  std::mutex& trashMu;  // changes to a trash take turns

  // Called once by the desktop shell or the dev server when it starts.
  void startShell(Shell* shell) { shell_.store(shell); }
  // Before the shell has started every dialog fails plainly.
  Shell& shell() const;

 private:
  std::atomic<Shell*> shell_{nullptr};
};

}  // namespace oak
