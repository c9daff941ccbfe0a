#include "devserver/server.h"

#include <string_view>

#include "core/json.h"
#include "devserver/static_files.h"
#include "documents/map_image_route.h"
#include "platform/page_policy.h"
#include "store/files.h"

namespace oak::devserver {

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
// Far above any real call (a whole chapter is a few hundred kilobytes); a
// larger body is answered 413 before it is read into memory.
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
constexpr const char* kOperationHeader = "X-Oakscribe-Operation";
constexpr const char* kOperationId = "([A-Za-z0-9_-]{1,64})";

void answerJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), kJsonType);
}

void answerError(httplib::Response& res, int status, const std::string& message) {
  answerJson(res, status, Json{{"error", message}});
}

// Only the page this server hands out may call it: another site that made
// the browser resolve its own name to 127.0.0.1 sends its own Host.
bool hostIsOurs(const httplib::Request& req, int port) {
  const std::string host = req.get_header_value("Host");
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

bool isApi(const std::string& path) { return path.starts_with("/api/"); }

void answerOutcome(httplib::Response& res, CallOutcome outcome) {
  switch (outcome.status) {
    case CallStatus::ok:
      return answerJson(res, 200, Json{{"result", std::move(outcome.result)}});
    case CallStatus::failed:
      return answerError(res, 422, outcome.error);
    case CallStatus::badArguments:
      return answerError(res, 400, outcome.error);
    case CallStatus::unknownOperation:
      return answerError(res, 404, outcome.error);
  }
}

// A call sent with an operation id can be watched under that id until it
// answers: GET /api/progress/<id> gives its latest report, POST
// /api/cancel/<id> asks it to stop.
void callOperation(const Site& site, const httplib::Request& req, httplib::Response& res) {
  auto args = parseJSON(req.body);
  if (!args || !args->is_array()) {
    return answerError(res, 400, "the body must be a JSON array of the arguments");
  }
  const std::string op = req.matches[1].str();
  if (!req.has_header(kOperationHeader))
    return answerOutcome(res, site.operations->call(op, *args));
  const std::string id = req.get_header_value(kOperationHeader);
  if (!isOperationId(id)) {
    return answerError(res, 400, "an operation id is 1 to 64 letters, digits, \"-\" or \"_\"");
  }
  std::shared_ptr<Progress> progress = site.watched->start(id);
  if (!progress) return answerError(res, 409, "the operation id is already in use");
  CallOutcome outcome = site.operations->call(op, *args, *progress);
  site.watched->finish(id);
  answerOutcome(res, std::move(outcome));
}

void answerProgress(const Site& site, const httplib::Request& req, httplib::Response& res) {
  std::shared_ptr<Progress> progress = site.watched->find(req.matches[1].str());
  answerJson(res, 200, Json{{"result", progress ? Json(progress->latest()) : Json()}});
}

void queueDialogAnswers(ScriptedShell& shell, const httplib::Request& req, httplib::Response& res) {
  constexpr const char* kExpected = "the body must be a JSON array of texts";
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_array()) return answerError(res, 400, kExpected);
  std::vector<std::string> answers;
  for (const Json& item : body) {
    if (!item.is_string()) return answerError(res, 400, kExpected);
    answers.push_back(item.get<std::string>());
  }
  shell.queueAnswers(answers);
  answerJson(res, 200, Json{{"result", nullptr}});
}

void serveMapImage(const httplib::Request& req, httplib::Response& res) {
  MapImageAnswer answer =
      answerMapImage(req.get_param_value("project"), req.get_param_value("name"));
  res.status = answer.status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Content-Security-Policy", kMapImagePolicy);
  res.set_content(std::move(answer.body), answer.contentType);
}

void serveFile(const Site& site, const httplib::Request& req, httplib::Response& res) {
  if (isApi(req.path)) return answerError(res, 404, "no such address");
  if (site.staticRoot.empty()) {
    res.status = 404;
    res.set_content("The interface is not built: run `make run`, or `npm run build` in frontend/.",
                    "text/plain; charset=utf-8");
    return;
  }
  auto file = resolveStaticFile(site.staticRoot, req.path);
  auto content = file ? readFile(*file) : Result<std::string>(fail("not found"));
  if (!content) {
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
    return;
  }
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Content-Security-Policy", kPagePolicy);
  res.set_content(std::move(*content), contentTypeOf(*file));
}

}  // namespace

void installRoutes(httplib::Server& server, const Site& site) {
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_pre_routing_handler([&site](const httplib::Request& req, httplib::Response& res) {
    if (!hostIsOurs(req, site.port)) {
      answerError(res, 403, "this server answers only to 127.0.0.1 and localhost");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (isApi(req.path) && !sameText(req.get_header_value("X-Oakscribe-Token"), site.token)) {
      answerError(res, 401, "missing or wrong X-Oakscribe-Token");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Post(R"(/api/call/([A-Za-z0-9_.]+))",
              [&site](const httplib::Request& req, httplib::Response& res) {
                callOperation(site, req, res);
              });

  server.Get(std::string("/api/progress/") + kOperationId,
             [&site](const httplib::Request& req, httplib::Response& res) {
               answerProgress(site, req, res);
             });
  server.Post(std::string("/api/cancel/") + kOperationId,
              [&site](const httplib::Request& req, httplib::Response& res) {
                answerJson(res, 200, Json{{"result", site.watched->cancel(req.matches[1].str())}});
              });

  server.Get(std::string(kMapImagePath), serveMapImage);

  if (site.scriptedDialogs) {
    ScriptedShell& shell = *site.scriptedDialogs;
    server.Post("/api/test/dialog-answers",
                [&shell](const httplib::Request& req, httplib::Response& res) {
                  queueDialogAnswers(shell, req, res);
                });
    server.Get("/api/test/dialogs", [&shell](const httplib::Request&, httplib::Response& res) {
      Json shown = Json::array();
      for (const ShownDialog& dialog : shell.shownDialogs()) shown.push_back(dialog);
      answerJson(res, 200, shown);
    });
    server.Get("/api/test/opened-urls", [&shell](const httplib::Request&, httplib::Response& res) {
      answerJson(res, 200, shell.openedURLs());
    });
  }

  server.Get(".*", [&site](const httplib::Request& req, httplib::Response& res) {
    serveFile(site, req, res);
  });
}

}  // namespace oak::devserver
