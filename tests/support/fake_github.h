#pragma once
// Stand-ins for GitHub's hosts on 127.0.0.1, so the account code runs over
// real HTTP without leaving the machine.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oak::test {

struct FakeReply {
  int status = 200;
  std::string body;
};

struct RecordedRequest {
  std::string method;
  std::string target;                          // path and query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::chrono::steady_clock::time_point at;

  std::string header(const std::string& lowerName) const;
};

// Answers "METHOD /path" (query left out) from a script and records every
// request; what is not scripted gets 404.
class FakeGitHub {
 public:
  FakeGitHub();
  ~FakeGitHub();
  FakeGitHub(const FakeGitHub&) = delete;
  FakeGitHub& operator=(const FakeGitHub&) = delete;

  std::string url() const;
  // The replies in turn; the last one repeats.
  void script(const std::string& route, std::vector<FakeReply> replies);
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(const std::string& route) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace oak::test
