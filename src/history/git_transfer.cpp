/*
 * Gives libgit2 a socket stream that respects a deadline, and a Transfer object that sets this
 * deadline and answers the library's callbacks. Constructing a Transfer stores its deadline in a
 * thread-local variable; each stream the library then opens on that thread copies it and measures
 * connecting, reading and writing against it. The progress callbacks test the same limit between
 * socket waits. So a Transfer has to be built before the connection is opened, and to live on the
 * same thread until the operation and its error handling are over.
 */
#include "history/git_transfer.h"

#include <git2/sys/stream.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "history/git_errors.h"

namespace oak {

namespace {

using Clock = std::chrono::steady_clock;

// The deadline of the transfer running on this thread; none outside one.
thread_local Clock::time_point currentDeadline = Clock::time_point::max();

bool passed(Clock::time_point deadline) { return Clock::now() >= deadline; }

// Milliseconds left for poll(), rounded up; -1 means no limit.
int pollBudget(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// 1 when ready, 0 at the deadline, -1 on error (errno set).
int waitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    if (passed(deadline)) return 0;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, pollBudget(deadline));
    // Error and hang-up events count as ready too; the recv, send or SO_ERROR check that follows
    // finds out which it was.
    if (n > 0) return 1;
    if (n < 0 && errno != EINTR) return -1;
  }
}

// Leaves the message where git_error_last finds it and returns the -1 that libgit2 expects from a
// failing stream.
int netError(const std::string& message) {
  git_error_set_str(GIT_ERROR_NET, message.c_str());
  return -1;
}

// Name look-up cannot be interrupted, so it runs on its own thread and is
// abandoned (left to finish alone) at the deadline.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int status = 0;
  addrinfo* addresses = nullptr;
  ~Lookup() {
    if (addresses) freeaddrinfo(addresses);
  }
};

int resolve(const std::string& host, const std::string& port, Clock::time_point deadline,
            std::shared_ptr<Lookup>& out) {
  // Shared between the caller and the detached thread: whichever lets go last frees the mutex and
  // the addresses, so a caller that gave up leaves nothing dangling for the thread.
  auto lookup = std::make_shared<Lookup>();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // A numeric address needs no name service, so it is tried here first without a thread.
  hints.ai_flags = AI_NUMERICHOST;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &lookup->addresses) == 0) {
    out = lookup;
    return 0;
  }
  lookup->addresses = nullptr;
  // Host and port are captured by value because the caller's strings may be gone by the time an
  // abandoned look-up returns.
  std::thread([lookup, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    std::lock_guard lock(lookup->mutex);
    lookup->status = status;
    lookup->addresses = status == 0 ? found : nullptr;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  // The predicate covers both an early finish, where the notification came before this wait, and
  // spurious wake-ups.
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
    return netError("the time limit passed while looking up " + host);
  }
  if (lookup->status != 0) {
    return netError("failed to resolve address for " + host + ": " + gai_strerror(lookup->status));
  }
  out = lookup;
  return 0;
}

struct DeadlineStream {
  // Stays the first member: the library holds a pointer to it, and self() casts that pointer back
  // to the whole struct.
  git_stream parent;
  std::string host;
  std::string port;
  Clock::time_point deadline;
  int fd = -1;
};

DeadlineStream& self(git_stream* stream) { return *reinterpret_cast<DeadlineStream*>(stream); }

int connectTo(const addrinfo& address, Clock::time_point deadline, int& error) {
  // Non-blocking, so that connect returns at once and the waiting happens in poll, where the
  // deadline applies.
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  address.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  int ready = 1;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    ready = errno == EINPROGRESS ? waitReady(fd, POLLOUT, deadline) : -1;
    if (ready < 0 && errno != EINPROGRESS) error = errno;
    if (ready > 0) {
      socklen_t length = sizeof error;
      // A writable socket only means the attempt has ended; SO_ERROR says whether it succeeded.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      if (error != 0) ready = -1;
    }
  }
  if (ready > 0) return fd;
  if (ready == 0) error = ETIMEDOUT;
  close(fd);
  return -1;
}

int streamConnect(git_stream* stream) {
  DeadlineStream& s = self(stream);
  std::shared_ptr<Lookup> lookup;
  if (resolve(s.host, s.port, s.deadline, lookup) < 0) return -1;
  int error = 0;
  // Addresses are tried in order under one shared deadline, not one each. `lookup` keeps the list
  // alive during the loop, and the error reported is from the last attempt that set one.
  for (addrinfo* a = lookup->addresses; a && s.fd < 0 && !passed(s.deadline); a = a->ai_next) {
    s.fd = connectTo(*a, s.deadline, error);
  }
  if (s.fd >= 0) return 0;
  if (error == ETIMEDOUT || passed(s.deadline)) {
    return netError("the time limit passed while connecting to " + s.host);
  }
  return netError("failed to connect to " + s.host + ": " + std::strerror(error));
}

ssize_t streamRead(git_stream* stream, void* data, size_t size) {
  DeadlineStream& s = self(stream);
  // Readiness can prove false, so EAGAIN and EINTR go back to waiting. A result of 0 is the peer
  // closing the connection and is passed on as it is.
  for (;;) {
    int ready = waitReady(s.fd, POLLIN, s.deadline);
    if (ready == 0) return netError("the time limit passed while waiting for " + s.host);
    ssize_t n = ready > 0 ? recv(s.fd, data, size, 0) : -1;
    if (n >= 0) return n;
    if (errno != EAGAIN && errno != EINTR) {
      return netError(std::string("could not read from socket: ") + std::strerror(errno));
    }
  }
}

ssize_t streamWrite(git_stream* stream, const char* data, size_t size, int) {
  DeadlineStream& s = self(stream);
  size_t sent = 0;
  // send may take only part of the data: if 4,000 of 10,000 bytes go out, the next round starts at
  // offset 4,000. A normal return therefore means everything was handed to the socket.
  // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that would end the
  // process.
  while (sent < size) {
    int ready = waitReady(s.fd, POLLOUT, s.deadline);
    if (ready == 0) return netError("the time limit passed while sending to " + s.host);
    ssize_t n = ready > 0 ? send(s.fd, data + sent, size - sent, MSG_NOSIGNAL) : -1;
    if (n >= 0) {
      sent += static_cast<size_t>(n);
    } else if (errno != EAGAIN && errno != EINTR) {
      return netError(std::string("could not write to socket: ") + std::strerror(errno));
    }
  }
  return static_cast<ssize_t>(sent);
}

int streamClose(git_stream* stream) {
  DeadlineStream& s = self(stream);
  if (s.fd >= 0) close(s.fd);
  // Marks the socket as closed, so the second close from streamFree does not hit a descriptor
  // number since reused.
  s.fd = -1;
  return 0;
}

void streamFree(git_stream* stream) {
  streamClose(stream);
  delete &self(stream);
}

int streamInit(git_stream** out, const char* host, const char* port) {
  // Value initialisation zeroes the parent fields not set below. The library owns the object from
  // here on and returns it through streamFree.
  auto* s = new DeadlineStream{};
  s->parent.version = GIT_STREAM_VERSION;
  s->parent.connect = streamConnect;
  s->parent.read = streamRead;
  s->parent.write = streamWrite;
  s->parent.close = streamClose;
  s->parent.free = streamFree;
  s->host = host;
  s->port = port;
  // Copied once, at creation: a stream made with no Transfer alive on this thread has no limit.
  s->deadline = currentDeadline;
  *out = &s->parent;
  return 0;
}

bool isWebScheme(const char* url) {
  return url && (std::strncmp(url, "https://", 8) == 0 || std::strncmp(url, "http://", 7) == 0);
}

}  // namespace

void registerTransferStream() {
  git_stream_registration registration{GIT_STREAM_VERSION, streamInit, nullptr};
  git_stream_register(GIT_STREAM_STANDARD, &registration);
}

Transfer::Transfer(std::chrono::seconds limit, std::optional<BasicAuth> auth,
                   std::function<bool(const std::string&)> mayAuthenticate)
    : deadline_(Clock::now() + limit),
      auth_(std::move(auth)),
      mayAuthenticate_(std::move(mayAuthenticate)),
      outerDeadline_(currentDeadline) {
  currentDeadline = deadline_;
}

Transfer::~Transfer() { currentDeadline = outerDeadline_; }

bool Transfer::expired() const { return passed(deadline_); }

git_remote_callbacks Transfer::callbacks() {
  git_remote_callbacks callbacks = GIT_REMOTE_CALLBACKS_INIT;
  callbacks.remote_ready = remoteReady;
  callbacks.credentials = credentials;
  callbacks.transfer_progress = transferProgress;
  callbacks.sideband_progress = sidebandProgress;
  callbacks.pack_progress = packProgress;
  callbacks.push_transfer_progress = pushProgress;
  callbacks.push_update_reference = pushUpdateReference;
  callbacks.payload = this;
  return callbacks;
}

// Only http and https: the library's other transports would bypass the
// stream above (and with it the time limit).
int Transfer::remoteReady(git_remote* remote, int direction, void*) {
  // A separate push address, when the remote has one, is where a push really goes, so that one is
  // tested.
  const char* url = direction == GIT_DIRECTION_PUSH && git_remote_pushurl(remote)
                        ? git_remote_pushurl(remote)
                        : git_remote_url(remote);
  if (isWebScheme(url)) return 0;
  git_error_set_str(GIT_ERROR_INVALID, "unsupported URL protocol");
  return -1;
}

// Given once: when the remote refuses them, asking again would only repeat
// the refusal.
int Transfer::credentials(git_credential** out, const char* url, const char*,
                          unsigned int allowedTypes, void* payload) {
  auto& transfer = *static_cast<Transfer*>(payload);
  // The address test matters for each request, since `url` may differ from the one the transfer
  // began with. GIT_PASSTHROUGH makes the library carry on as if no credentials callback were set.
  if (!transfer.auth_ || transfer.credentialsGiven_ ||
      !(allowedTypes & GIT_CREDENTIAL_USERPASS_PLAINTEXT) || !transfer.mayAuthenticate_(url)) {
    return GIT_PASSTHROUGH;
  }
  transfer.credentialsGiven_ = true;
  return git_credential_userpass_plaintext_new(out, transfer.auth_->user.c_str(),
                                               transfer.auth_->password.c_str());
}

int Transfer::transferProgress(const git_indexer_progress*, void* payload) {
  // A negative result makes the library abandon the operation; the same holds for the progress
  // callbacks below.
  return static_cast<Transfer*>(payload)->expired() ? -1 : 0;
}

int Transfer::sidebandProgress(const char*, int, void* payload) {
  return static_cast<Transfer*>(payload)->expired() ? -1 : 0;
}

int Transfer::packProgress(int, uint32_t, uint32_t, void* payload) {
  return static_cast<Transfer*>(payload)->expired() ? -1 : 0;
}

int Transfer::pushProgress(unsigned int, unsigned int, size_t, void* payload) {
  return static_cast<Transfer*>(payload)->expired() ? -1 : 0;
}

int Transfer::pushUpdateReference(const char* refname, const char* status, void* payload) {
  // A null status means the reference was accepted. Returning 0 for a refusal lets the push
  // finish, so the caller has to look at refused() afterwards.
  if (status)
    static_cast<Transfer*>(payload)->refused_.push_back(std::string(refname) + ": " + status);
  return 0;
}

Error Transfer::failure(int code) const {
  // Tested first because a callback that stopped the work returns a bare -1, which says nothing
  // about time. Any failure noticed after the deadline is thus reported as a time-out.
  if (expired()) return gitFault(GitFault::network, "the network operation took too long");
  return classifyGitError(code);
}

}  // namespace oak
