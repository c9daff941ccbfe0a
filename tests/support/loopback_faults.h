#pragma once
// The two faults a network shows, on 127.0.0.1: a server that never answers
// and a port where nothing listens.
#include <string>

namespace oak::test {

// Accepts connections and never answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string url() const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A loopback address where nothing listens.
std::string closedPortURL();

}  // namespace oak::test
