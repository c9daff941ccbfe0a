#pragma once
// Git over HTTP on 127.0.0.1 for the tests: bare repositories under a folder,
// served by `git http-backend`, optionally behind basic authentication.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace oak::test {

class FakeGitServer {
 public:
  // `home` is the isolated home folder the `git` processes run with.
  FakeGitServer(std::filesystem::path root, std::filesystem::path home);
  ~FakeGitServer();
  FakeGitServer(const FakeGitServer&) = delete;
  FakeGitServer& operator=(const FakeGitServer&) = delete;

  // Every request must then carry this user and password.
  void requireLogin(const std::string& user, const std::string& password);
  // "http://127.0.0.1:PORT"
  std::string url() const;
  // A new empty bare repository at root/<name>, HEAD on main.
  std::filesystem::path createRepo(const std::string& name) const;
  // Every Authorization header received, "" for requests without one.
  std::vector<std::string> authorizations() const;
  int requestCount() const;

 private:
  struct Exchange;
  void handle(Exchange& exchange);

  std::filesystem::path root_, home_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string expectedAuthorization_;
  std::vector<std::string> authorizations_;
};

}  // namespace oak::test
