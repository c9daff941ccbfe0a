// The built dev server, started as its own process in a temporary home and
// spoken to over HTTP as the page and the browser tests do.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/records.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

// Runs one server for the length of a test. The constructor returns only after the server has
// printed its address line, so port and token are known and requests can follow at once. The
// destructor stops the process and waits for it.
class DevServerProcess {
 public:
  explicit DevServerProcess(std::vector<std::string> options) {
    std::string binary = std::string(OAKSCRIBE_BUILD_DIR) + "/oakscribe-devserver";
    options.insert(options.begin(), binary);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    // In the child, the death signal ends the server if the test process dies before its
    // destructor can. HOME and XDG_CONFIG_HOME point into the temporary folder, which keeps the
    // user's own settings out of the test. If execv fails, _exit leaves without running the
    // parent's exit handlers a second time.
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      setenv("HOME", home_.path().c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
      std::vector<char*> argv;
      for (std::string& arg : options) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise a server that dies before printing
    // would never bring end of file, and readLine would sit out its whole timeout.
    close(out[1]);
    std::string line = readLine(out[0]);
    close(out[0]);
    auto colon = line.find("127.0.0.1:");
    auto hash = line.find("/#token=");
    if (!line.starts_with("listening http://") || colon == std::string::npos ||
        hash == std::string::npos) {
      throw std::runtime_error("unexpected first line: " + line);
    }
    port_ = std::stoi(line.substr(colon + 10, hash - colon - 10));
    token_ = line.substr(hash + 8);
  }

  // Waiting after the signal reaps the child and makes sure it has ended before home_ is deleted,
  // since members are destroyed after this body.
  ~DevServerProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const test::TempDir& home() const { return home_; }

  // Each call makes a fresh client, so threads can send requests at the same time without sharing
  // a connection.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(std::chrono::seconds(20));
    return c;
  }

  httplib::Result call(const std::string& op, const std::string& body) const {
    return client().Post("/api/call/" + op, {{"X-Oakscribe-Token", token_}}, body,
                         "application/json");
  }
  httplib::Result get(const std::string& path) const {
    return client().Get(path, {{"X-Oakscribe-Token", token_}});
  }

 private:
  // Reads byte by byte so as to stop right at the newline. The 30 seconds apply to each byte, not
  // to the line. On timeout or end of file the text so far is returned, and the constructor
  // rejects it if it is incomplete.
  static std::string readLine(int fd) {
    std::string line;
    char c = 0;
    pollfd waiting{fd, POLLIN, 0};
    while (poll(&waiting, 1, 30000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  test::TempDir home_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

Json bodyOf(const httplib::Result& res) { return Json::parse(res->body); }

// Separates the kinds of failure: 404 for an unknown operation, 400 for arguments that cannot be
// decoded, 422 for an operation that ran and failed. An empty answer in the table means that only
// the status and content type are checked.
TEST(DevServer, AnswersCallsWithTheOperationTableOutcome) {
  DevServerProcess server({});
  struct Case {
    std::string op, body;
    int status;
    std::string answer;
  } cases[] = {
      {"TipProducts", "[]", 200, R"({"result":[]})"},
      {"Tip", R"(["coffee"])", 422, R"({"error":"tips are not available in this version"})"},
      {"NoSuchOperation", "[]", 404, R"({"error":"unknown operation \"NoSuchOperation\""})"},
      {"Tip", R"({"productId":"coffee"})", 400, ""},
      {"Tip", "not json", 400, ""},
      {"Tip", "[7]", 400, R"({"error":"argument 1: expected a text"})"},
      {"Tip", "[]", 400, R"({"error":"expected 1 arguments, got 0"})"},
      // Decoding an argument this deep once overflowed the stack.
      {"GitHubFinishLogin",
       "[\"code\", " + std::string(100000, '[') + std::string(100000, ']') + "]", 400,
       R"({"error":"the body must be a JSON array of the arguments"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op + " " + c.body.substr(0, 40));
    auto res = server.call(c.op, c.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    if (!c.answer.empty()) {
      EXPECT_EQ(res->body, c.answer);
    }
  }
}

TEST(DevServer, RefusesCallsWithoutTheTokenOrFromAForeignHost) {
  DevServerProcess server({"--token", "letmein"});
  EXPECT_EQ(server.token(), "letmein");
  httplib::Client c = server.client();
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"/api/call/TipProducts", {}, 401},
      {"/api/call/TipProducts", {{"X-Oakscribe-Token", "letmeout"}}, 401},
      {"/api/call/TipProducts",
       {{"X-Oakscribe-Token", "letmein"}, {"Host", "attacker.example:" + port}},
       403},
      {"/api/call/TipProducts", {{"X-Oakscribe-Token", "letmein"}, {"Host", "127.0.0.1"}}, 403},
      {"/api/call/TipProducts",
       {{"X-Oakscribe-Token", "letmein"}, {"Host", "localhost:" + port}},
       200},
      {"/api/call/TipProducts", {{"X-Oakscribe-Token", "letmein"}}, 200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path + " " + std::to_string(k.status));
    auto res = c.Post(k.path, k.headers, "[]", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
  }
  // The page request carries no token, yet the answer is 403 and not 401, so the host rule covers
  // pages as well as calls.
  auto page = c.Get("/", {{"Host", "attacker.example:" + port}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

// The file outside is approached through a link to the file, a link to its folder, and plain and
// percent-encoded dot segments. All of them must answer 404, the same as a missing file, and so
// must a folder such as "/assets".
TEST(DevServer, ServesOnlyFilesInsideItsStaticFolder) {
  test::TempDir site, outside;
  test::writeText(site / "index.html", "<h1>Oakscribe</h1>");
  test::writeText(site / "assets/app.js", "export {};");
  test::writeText(site / "assets/style.css", "body{}");
  test::writeText(outside / "secret.txt", "private");
  std::filesystem::create_symlink(outside / "secret.txt", site / "assets/link.txt");
  std::filesystem::create_directory_symlink(outside.path(), site / "elsewhere");
  DevServerProcess server({"--static", site.path().string()});
  httplib::Client c = server.client();

  struct Case {
    std::string path;
    int status;
    std::string type, body;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8", "<h1>Oakscribe</h1>"},
      {"/index.html", 200, "text/html; charset=utf-8", "<h1>Oakscribe</h1>"},
      {"/assets/app.js", 200, "text/javascript; charset=utf-8", "export {};"},
      {"/assets/style.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/assets/link.txt", 404, "", ""},
      {"/elsewhere/secret.txt", 404, "", ""},
      {"/assets/../../" + outside.path().filename().string() + "/secret.txt", 404, "", ""},
      {"/%2e%2e/" + outside.path().filename().string() + "/secret.txt", 404, "", ""},
      {"/assets", 404, "", ""},
      {"/missing.js", 404, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    auto res = c.Get(k.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
    if (k.status != 200) continue;
    EXPECT_EQ(res->get_header_value("Content-Type"), k.type);
    EXPECT_EQ(res->body, k.body);
  }
}

TEST(DevServer, ScriptedDialogsTakeQueuedAnswersAndLogWhatWasShown) {
  DevServerProcess server({"--scripted-dialogs"});
  test::TempDir files;
  test::writeText(files / "notes.txt", "first note");

  // Two answers are queued: a path, then an empty text that stands for a cancelled dialog. The
  // braces make a JSON array here because the elements are plain strings and not key and value
  // pairs.
  auto queued =
      server.client().Post("/api/test/dialog-answers", {{"X-Oakscribe-Token", server.token()}},
                           Json{(files / "notes.txt").string(), ""}.dump(), "application/json");
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->status, 200);
  auto notQueued =
      server.client().Post("/api/test/dialog-answers", {{"X-Oakscribe-Token", server.token()}},
                           "[1]", "application/json");
  EXPECT_EQ(notQueued->status, 400);

  // Both calls answer 200, but only the https address shows up in the list of opened ones, so the
  // status alone would not reveal that the file address was dropped.
  ASSERT_EQ(server.call("OpenURL", R"(["https://example.invalid/help"])")->status, 200);
  ASSERT_EQ(server.call("OpenURL", R"(["file:///etc/passwd"])")->status, 200);
  EXPECT_EQ(bodyOf(server.get("/api/test/opened-urls")),
            Json::array({"https://example.invalid/help"}));

  // The three imports use up the queue in order: the file, the cancel, then nothing left, which
  // also reads as a cancel. Each one is still logged as shown, hence the size of 3.
  auto notes = server.call("ImportNotesText", "[]");
  EXPECT_EQ(bodyOf(notes)["result"], "first note");
  EXPECT_EQ(bodyOf(server.call("ImportNotesText", "[]"))["result"], "");  // cancelled
  EXPECT_EQ(bodyOf(server.call("ImportNotesText", "[]"))["result"], "");  // nothing queued
  Json shown = bodyOf(server.get("/api/test/dialogs"));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]["kind"], "open");
}

// The right token is sent each time, so a 404 here comes from the absent flag and not from a
// refused caller.
TEST(DevServer, TestEndpointsNeedTheFlag) {
  DevServerProcess server({});
  EXPECT_EQ(server.get("/api/test/dialogs")->status, 404);
  EXPECT_EQ(server.get("/api/test/opened-urls")->status, 404);
  EXPECT_EQ(server.client()
                .Post("/api/test/dialog-answers", {{"X-Oakscribe-Token", server.token()}}, "[]",
                      "application/json")
                ->status,
            404);
}

// A raw connection to the server on loopback, or -1.
int connectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Connections whose requests never finish arriving stand in for calls that
// wait for minutes.
class StalledConnections {
 public:
  // Sends the request line but never the blank line that ends the headers, so the server goes on
  // waiting for the rest. MSG_NOSIGNAL turns a write to a closed connection into an error, where
  // SIGPIPE would kill the test process.
  StalledConnections(int port, int count) {
    for (int i = 0; i < count; ++i) {
      int fd = connectLoopback(port);
      if (fd < 0) throw std::runtime_error("connect failed");
      std::string start = "POST /api/call/TipProducts HTTP/1.1\r\n";
      send(fd, start.data(), start.size(), MSG_NOSIGNAL);
      sockets_.push_back(fd);
    }
    // One more header line every 200 ms keeps the connections from looking idle and being timed
    // out. The thread starts after sockets_ is complete and only reads it, so no lock is needed.
    trickle_ = std::thread([this] {
      while (!stop_) {
        for (int fd : sockets_) send(fd, "X-Wait: 1\r\n", 11, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
  }
  // The thread is joined before the sockets are closed. In the other order it could write to a
  // closed descriptor, or to one already reused for something else.
  ~StalledConnections() {
    stop_ = true;
    trickle_.join();
    for (int fd : sockets_) close(fd);
  }

 private:
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::thread trickle_;
};

TEST(DevServer, ASlowCallDoesNotHoldUpOthers) {
  DevServerProcess server({});
  // More than a pool sized by the processor count would have.
  StalledConnections stalled(server.port(),
                             static_cast<int>(std::thread::hardware_concurrency()) + 8);
  httplib::Client c = server.client();
  // The stalled requests do not end by themselves during the test, so a server with no free worker
  // would not answer in time. Four seconds makes that a quick failure. The count still works where
  // the processor count is unknown and reads as 0: 8 connections remain.
  c.set_read_timeout(std::chrono::seconds(4));
  auto res = c.Post("/api/call/TipProducts", {{"X-Oakscribe-Token", server.token()}}, "[]",
                    "application/json");
  ASSERT_TRUE(res) << "no answer while other calls wait";
  EXPECT_EQ(res->status, 200);
}

// On a new computer the download is the process's first Git operation; the
// Git library must be ready for it, failure path included.
TEST(DevServer, ADownloadAsTheFirstGitOperationAnswers) {
  DevServerProcess server({"--scripted-dialogs"});
  std::filesystem::path desk = server.home() / "Documents";
  std::filesystem::create_directories(desk);
  auto queued =
      server.client().Post("/api/test/dialog-answers", {{"X-Oakscribe-Token", server.token()}},
                           Json::array({desk.string()}).dump(), "application/json");
  ASSERT_TRUE(queued);
  ASSERT_EQ(queued->status, 200);
  // The queued folder answers the dialog that asks where to put the book. The address is meant to
  // fail at once on this machine, so no network is needed. The failure must come back as a 422
  // with a message and leave nothing in the folder.
  auto res = server.call("GitClone", R"(["http://127.0.0.1:1/nobody/book.git"])");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422) << res->body;
  EXPECT_FALSE(bodyOf(res)["error"].get<std::string>().empty());
  EXPECT_TRUE(std::filesystem::is_empty(desk));
  // A second call shows that the server process survived the failed download.
  auto after = server.call("TipProducts", "[]");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

// A lone surrogate escape is read as U+FFFD, so the call runs and answers.
TEST(DevServer, ABodyWithALoneSurrogateIsRead) {
  DevServerProcess server({});
  // The raw string literal leaves the escape for the server to decode. The error is the one an
  // ordinary product id gets, which shows that the body was parsed and the operation reached.
  auto res = server.call("Tip", R"(["coffee \ud800"])");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(res->body, R"({"error":"tips are not available in this version"})");
}

// The answer to a request whose announced body is over the limit, read from
// a raw socket: nothing of the body is sent.
std::string answerToHugeBody(int port, const std::string& token) {
  int fd = connectLoopback(port);
  if (fd < 0) return "";
  // The headers announce 300000000 bytes but only the opening bracket follows, so a prompt answer
  // has to be based on the announced length alone. Host and token are valid, which rules out a 403
  // or 401 coming first.
  std::string request = "POST /api/call/Tip HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nX-Oakscribe-Token: " + token +
                        "\r\nContent-Type: application/json\r\nContent-Length: 300000000\r\n\r\n[";
  (void)!write(fd, request.data(), request.size());
  std::string answer;
  char buffer[512];
  pollfd waiting{fd, POLLIN, 0};
  ssize_t n = 0;
  // The first line break ends the loop, since the status line is all the caller needs. A timeout,
  // an error or a closed connection also ends it, and the short or empty text then fails the
  // caller's check.
  while (poll(&waiting, 1, 20000) == 1 && (n = read(fd, buffer, sizeof buffer)) > 0) {
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.find("\r\n") != std::string::npos) break;
  }
  close(fd);
  return answer;
}

TEST(DevServer, ABodyOverTheLimitIsRefusedUnread) {
  DevServerProcess server({});
  EXPECT_TRUE(answerToHugeBody(server.port(), server.token()).starts_with("HTTP/1.1 413"));
}

TEST(DevServer, PagesCarryTheContentSecurityPolicy) {
  test::TempDir site;
  test::writeText(site / "index.html", "<h1>Oakscribe</h1>");
  DevServerProcess server({"--static", site.path().string()});
  auto res = server.client().Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
            "default-src 'self'; img-src 'self' blob:");
}

// A call sent with an operation id reports how far it has got under that
// id while it runs, and a cancel stops it at its next step.
TEST(DevServer, AWatchedCallReportsProgressAndStopsWhenCancelled) {
  DevServerProcess server({});
  const auto book = server.home() / "Long Book";
  test::writeText(book / "project.json", R"({"name": "Long Book", "manuscriptFormat": "md"})");
  // There must be enough chapters for the switch to be still running when the first count is
  // polled and the cancel arrives. With a handful it could finish first.
  constexpr int kChapters = 4000;
  for (int i = 0; i < kChapters; ++i) {
    test::writeText(book / "manuscript" / ("chapter-" + std::to_string(i) + ".md"), "# T\n\nx\n");
  }
  const httplib::Headers token = {{"X-Oakscribe-Token", server.token()}};
  httplib::Headers watched = token;
  watched.emplace("X-Oakscribe-Operation", "switch-1");

  int status = 0;
  std::string body;
  // Only this flag is read while the thread runs, so it is atomic. status and body are plain
  // variables and may be read only after the join.
  std::atomic<bool> answered{false};
  std::thread call([&] {
    auto answer =
        server.client().Post("/api/call/SetManuscriptFormat", watched,
                             Json::array({book.string(), "txt"}).dump(), "application/json");
    if (answer) std::tie(status, body) = std::pair(answer->status, answer->body);
    answered = true;
  });
  // Until the switch has counted its documents it reports a total of 0.
  Json report;
  // Before the call has registered its id the polled result is null, which is not an object, so
  // polling goes on. The loop also ends once the call has answered, so an early failure cannot
  // make it spin forever.
  auto counted = [&] { return report.is_object() && report["total"] != 0; };
  while (!counted() && !answered) {
    auto polled = server.client().Get("/api/progress/switch-1", token);
    if (!polled || polled->status != 200) break;
    report = bodyOf(polled)["result"];
  }
  auto cancelled = server.client().Post("/api/cancel/switch-1", token, "[]", "application/json");
  // The join comes before the first ASSERT. A failing ASSERT returns from the test, and destroying
  // a thread that is still joinable would end the whole process.
  call.join();

  ASSERT_TRUE(counted()) << "no progress arrived while the switch ran";
  EXPECT_EQ(report["total"], kChapters);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(bodyOf(cancelled)["result"], true);
  EXPECT_EQ(status, 422);
  EXPECT_EQ(body, R"({"error":"cancelled"})");
  // Adds 1 for each chapter that already has the new extension. A cancel may leave some converted,
  // but not all 4000, and the project file must still name the old format.
  int converted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(book / "manuscript")) {
    converted += entry.path().extension() == ".txt";
  }
  EXPECT_LT(converted, kChapters) << "the switch stopped part-way";
  EXPECT_EQ(Json::parse(test::readText(book / "project.json"))["manuscriptFormat"], "md");

  // Once the call has ended its id is unknown again: progress reads as null and a cancel reports
  // false.
  auto after = server.client().Get("/api/progress/switch-1", token);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, R"({"result":null})");
  auto late = server.client().Post("/api/cancel/switch-1", token, "[]", "application/json");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->body, R"({"result":false})");
}

TEST(DevServer, AWatchedCallNeedsAPlainIdAndItsProgressTheToken) {
  DevServerProcess server({});
  auto withId = [&](const std::string& id) {
    return server.client().Post(
        "/api/call/TipProducts",
        {{"X-Oakscribe-Token", server.token()}, {"X-Oakscribe-Operation", id}}, "[]",
        "application/json");
  };
  auto plain = withId("tips-1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->body, R"({"result":[]})");
  auto odd = withId("../x");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->status, 400);

  // The id is well formed and was just used, so these 401 answers come from the missing token
  // alone.
  auto progress = server.client().Get("/api/progress/tips-1");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->status, 401);
  auto cancel = server.client().Post("/api/cancel/tips-1", "[]", "application/json");
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->status, 401);
}

TEST(DevServer, ServesABooksMapImageToThePageWithItsToken) {
  DevServerProcess server({});
  const auto book = server.home() / "Atlas Book";
  test::writeText(book / "project.json", "{}");
  // The explicit length of 5 keeps the trailing zero byte, which a plain C string would lose. The
  // body check below then shows that the image is served as binary data, not cut at the zero.
  test::writeText(book / "worldbuilding" / "maps" / "map-coast.png", std::string("\x89PNG\0", 5));
  auto image = [&](const std::string& name, httplib::Headers headers) {
    return server.client().Get("/api/map-image", {{"project", book.string()}, {"name", name}},
                               headers);
  };
  const httplib::Headers token = {{"X-Oakscribe-Token", server.token()}};

  auto shown = image("map-coast.png", token);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->status, 200);
  EXPECT_EQ(shown->body, std::string("\x89PNG\0", 5));
  EXPECT_EQ(shown->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(shown->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(shown->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'unsafe-inline'; sandbox");

  auto missing = image("gone.png", token);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(bodyOf(missing)["error"], "open " + (book / "worldbuilding/maps/gone.png").string() +
                                          ": No such file or directory");
  // From the maps folder this name leads to the book's project.json, which exists. The 403
  // therefore comes from the name being refused, not from a file that could not be found.
  auto outside = image("../../project.json", token);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 403);
  EXPECT_EQ(bodyOf(outside)["error"], "invalid filename: \"../../project.json\"");

  // No token and a wrong token are both tried on an image that was served above, so only the token
  // can explain the refusal.
  for (const httplib::Headers& wrong :
       {httplib::Headers{}, httplib::Headers{{"X-Oakscribe-Token", "x"}}}) {
    auto refused = image("map-coast.png", wrong);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
  }
}

}  // namespace
}  // namespace oak
