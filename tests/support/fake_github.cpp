/*
 * Plays back scripted JSON replies on a loopback port and keeps the requests it received. A test
 * queues replies under a route such as "GET /user", points the client at url(), and afterwards
 * reads the recorded requests. Replies and records are shared between the server's threads and the
 * test under one mutex; the constructor returns once the server is running.
 */
#include "support/fake_github.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace oak::test {

namespace {

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The query is cut off, so "GET /user?page=2" and "GET /user" share one script.
std::string routeOf(const RecordedRequest& request) {
  return request.method + " " + request.target.substr(0, request.target.find('?'));
}

}  // namespace

std::string RecordedRequest::header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? "" : it->second;
}

struct FakeGitHub::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::map<std::string, std::deque<FakeReply>> scripts;
  std::vector<RecordedRequest> requests;

  void answer(const httplib::Request& in, httplib::Response& out) {
    RecordedRequest request{in.method, in.target, {}, in.body, std::chrono::steady_clock::now()};
    // Lower-cased names make lookups independent of the sender's spelling; when a header is
    // repeated, one value remains.
    for (const auto& [name, value] : in.headers) request.headers[lower(name)] = value;
    std::lock_guard lock(mutex);
    FakeReply reply{404, R"({"message":"Not Found"})"};
    auto script = scripts.find(routeOf(request));
    if (script != scripts.end() && !script->second.empty()) {
      reply = script->second.front();
      // The last reply stays in the queue and repeats: replies A, B answer four requests with A,
      // B, B, B.
      if (script->second.size() > 1) script->second.pop_front();
    }
    requests.push_back(std::move(request));
    out.status = reply.status;
    out.set_content(reply.body, "application/json");
  }
};

FakeGitHub::FakeGitHub() : state_(std::make_unique<State>()) {
  auto handler = [this](const httplib::Request& in, httplib::Response& out) {
    state_->answer(in, out);
  };
  state_->server.Get(".*", handler);
  state_->server.Post(".*", handler);
  state_->port = state_->server.bind_to_any_port("127.0.0.1");
  if (state_->port <= 0) throw std::runtime_error("cannot start the fake GitHub");
  state_->thread = std::thread([this] { state_->server.listen_after_bind(); });
  while (!state_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeGitHub::~FakeGitHub() {
  state_->server.stop();
  state_->thread.join();
}

std::string FakeGitHub::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void FakeGitHub::script(const std::string& route, std::vector<FakeReply> replies) {
  std::lock_guard lock(state_->mutex);
  // Replaces what was left of an earlier script for the route.
  state_->scripts[route] = std::deque<FakeReply>(replies.begin(), replies.end());
}

std::vector<RecordedRequest> FakeGitHub::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::vector<RecordedRequest> FakeGitHub::requests(const std::string& route) const {
  std::vector<RecordedRequest> matching;
  // requests() returns a copy and takes the lock itself, so moving out of its elements leaves the
  // record intact and the lock must not be held here.
  for (RecordedRequest& request : requests()) {
    if (routeOf(request) == route) matching.push_back(std::move(request));
  }
  return matching;
}

}  // namespace oak::test
