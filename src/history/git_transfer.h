#pragma once
// Clone, push and pull under a time limit. The library's own sockets have no
// time-out and its progress callbacks stay silent while a read blocks, so
// every connection goes through a stream of ours whose connect, read and
// write wait at most until the deadline of the transfer on the calling thread.
#include <git2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace oak {

// Installs that stream for plain connections; TLS runs on top of it.
void registerTransferStream();

struct BasicAuth {
  std::string user;
  std::string password;
};

// One network operation on this thread. While it lives, connections made on
// the thread end at its deadline.
class Transfer {
 public:
  // `mayAuthenticate` says whether an address the library asks credentials
  // for may receive `auth` (a redirect can lead elsewhere).
  Transfer(std::chrono::seconds limit, std::optional<BasicAuth> auth,
           std::function<bool(const std::string&)> mayAuthenticate);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Callbacks that refuse any address but http and https, hand out the
  // credentials once, stop the work at the deadline and collect the
  // references the remote refused.
  git_remote_callbacks callbacks();

  // The library's failure (its return code) as an Error that
  // isAuthError/isNetworkError and the friendly messages understand.
  Error failure(int code) const;

  // "refs/heads/x: reason" for each reference the remote refused to update.
  const std::vector<std::string>& refused() const { return refused_; }

 private:
  bool expired() const;
  static int remoteReady(git_remote* remote, int direction, void* payload);
  static int credentials(git_credential** out, const char* url, const char* userFromURL,
                         unsigned int allowedTypes, void* payload);
  static int transferProgress(const git_indexer_progress*, void* payload);
  static int sidebandProgress(const char*, int, void* payload);
  static int packProgress(int, uint32_t, uint32_t, void* payload);
  static int pushProgress(unsigned int, unsigned int, size_t, void* payload);
  static int pushUpdateReference(const char* refname, const char* status, void* payload);

  std::chrono::steady_clock::time_point deadline_;
  std::optional<BasicAuth> auth_;
  std::function<bool(const std::string&)> mayAuthenticate_;
  bool credentialsGiven_ = false;
  std::vector<std::string> refused_;
  std::chrono::steady_clock::time_point outerDeadline_;
};

}  // namespace oak
