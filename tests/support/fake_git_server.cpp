/*
 * Answers git's HTTP requests on a loopback port by running git http-backend for each accepted one
 * and turning its CGI output into an HTTP response. The constructor binds the port first and then
 * leaves the accept loop to a thread, which the destructor stops and joins. Requests are handled
 * on the server's own threads while the test calls the accessors, so the expected login and the
 * list of received headers are shared under one mutex.
 */
#include "support/fake_git_server.h"

#include <httplib.h>

#include <stdexcept>

#include "store/base64.h"
#include "support/run_process.h"

namespace oak::test {

struct FakeGitServer::Exchange {
  const httplib::Request& request;
  httplib::Response& response;
};

FakeGitServer::FakeGitServer(std::filesystem::path root, std::filesystem::path home)
    : root_(std::move(root)), home_(std::move(home)), server_(std::make_unique<httplib::Server>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Exchange exchange{req, res};
    handle(exchange);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the fake git server cannot bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

FakeGitServer::~FakeGitServer() {
  // The order matters: join waits for the listen loop, which ends on stop.
  server_->stop();
  thread_.join();
}

void FakeGitServer::requireLogin(const std::string& user, const std::string& password) {
  std::lock_guard lock(mutex_);
  expectedAuthorization_ = "Basic " + base64Encode(user + ":" + password);
}

std::string FakeGitServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::filesystem::path FakeGitServer::createRepo(const std::string& name) const {
  std::filesystem::path repo = root_ / name;
  std::filesystem::create_directories(repo);
  git(home_, repo, {"init", "--quiet", "--bare", "--initial-branch=main"});
  return repo;
}

std::vector<std::string> FakeGitServer::authorizations() const {
  std::lock_guard lock(mutex_);
  return authorizations_;
}

int FakeGitServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(authorizations_.size());
}

// One CGI exchange with `git http-backend`.
void FakeGitServer::handle(Exchange& exchange) {
  const httplib::Request& req = exchange.request;
  httplib::Response& res = exchange.response;
  std::string authorization = req.get_header_value("Authorization");
  {
    // The lock covers the record and the login check but not the git process below, so the
    // accessors need not wait for git. Refused requests are recorded too, and an empty expected
    // value lets requests in without a login.
    std::lock_guard lock(mutex_);
    authorizations_.push_back(authorization);
    if (!expectedAuthorization_.empty() && authorization != expectedAuthorization_) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"fake\"");
      res.set_content("authentication required\n", "text/plain");
      return;
    }
  }
  Environment env = isolatedGitEnvironment(home_);
  auto query = req.target.find('?');
  env["GIT_PROJECT_ROOT"] = root_.string();
  // Without this, http-backend serves only repositories holding a git-daemon-export-ok file.
  env["GIT_HTTP_EXPORT_ALL"] = "1";
  // By default http-backend accepts pushes only from a named remote user, so this is needed for
  // receive-pack.
  env["REMOTE_USER"] = "writer";
  env["REMOTE_ADDR"] = "127.0.0.1";
  env["REQUEST_METHOD"] = req.method;
  env["PATH_INFO"] = req.path;
  // For /a.git/info/refs?service=git-upload-pack this gives service=git-upload-pack.
  env["QUERY_STRING"] = query == std::string::npos ? "" : req.target.substr(query + 1);
  env["CONTENT_TYPE"] = req.get_header_value("Content-Type");
  env["CONTENT_LENGTH"] = std::to_string(req.body.size());
  if (req.has_header("Git-Protocol")) env["GIT_PROTOCOL"] = req.get_header_value("Git-Protocol");
  ProcessResult cgi = runProcess({"git", "http-backend"}, env, root_, req.body);

  auto end = cgi.out.find("\r\n\r\n");
  // Length of the blank-line separator to skip: 4 bytes for CRLF line ends, 2 for bare LF.
  size_t skip = 4;
  if (end == std::string::npos) {
    end = cgi.out.find("\n\n");
    skip = 2;
  }
  if (cgi.status != 0 || end == std::string::npos) {
    res.status = 500;
    res.set_content(cgi.err, "text/plain");
    return;
  }
  res.status = 200;
  std::string contentType = "application/octet-stream";
  std::string head = cgi.out.substr(0, end);
  size_t pos = 0;
  while (pos < head.size()) {
    size_t eol = head.find('\n', pos);
    std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? head.size() : eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
    if (name == "Status") {
      // stoi stops at the space, so "404 Not Found" gives 404.
      res.status = std::stoi(value);
    } else if (name == "Content-Type") {
      contentType = value;
    } else {
      res.set_header(name, value);
    }
  }
  res.set_content(cgi.out.substr(end + skip), contentType);
}

}  // namespace oak::test
