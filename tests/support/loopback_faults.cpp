#include "support/loopback_faults.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace oak::test {

namespace {

// A socket bound to a free loopback port, not yet listening.
int boundSocket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot bind a loopback socket");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string loopbackURL(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

// The kernel completes connections into the backlog; nobody ever reads them.
SilentServer::SilentServer() : socket_(boundSocket(port_)) {
  if (::listen(socket_, 16) != 0) throw std::runtime_error("cannot listen on loopback");
}

SilentServer::~SilentServer() { ::close(socket_); }

std::string SilentServer::url() const { return loopbackURL(port_); }

std::string closedPortURL() {
  int port = 0;
  ::close(boundSocket(port));
  return loopbackURL(port);
}

}  // namespace oak::test
