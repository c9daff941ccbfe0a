/*
 * Performs blocking HTTP requests through libcurl and turns the answers into results or errors.
 * postForm and githubAPI each describe their request as an Exchange and hand it to send, which
 * owns a curl handle and header list for that one call. postForm then decodes the answer as a JSON
 * object, while githubAPI returns status and body undecoded, ready for githubStatusError when the
 * caller dislikes the status. Calls share no state beyond the once flag for libcurl's global
 * set-up.
 */
#include "history/github_api.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace oak {

namespace {

// The method is a borrowed pointer, so the string behind it must last until send returns; the
// other members are held by value.
struct Exchange {
  const char* method;
  std::string url;
  std::vector<std::string> headers;
  std::optional<std::string> body;
  std::chrono::seconds limit;
};

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl may deliver one answer in several pieces, so each is appended. Returning anything but
// the number of bytes received would make libcurl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// One request and its whole answer; an error carries the client's own text.
Result<ApiAnswer> send(const Exchange& request) {
  static std::once_flag initialised;
  // Calls may arrive on several threads at once; the flag lets one of them initialise libcurl
  // while the others wait.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return fail("couldn’t start an HTTP request");
  std::unique_ptr<curl_slist, CurlDeleter> headers;
  for (const std::string& header : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
    if (!grown) return fail("couldn’t start an HTTP request");
    // On success the grown list contains the old one, so ownership is let go before the reset; a
    // plain reset would free the nodes just extended. On failure the old list is still owned and
    // is freed on return.
    headers.release();
    headers.reset(grown);
  }

  ApiAnswer answer;
  char detail[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  long limitMs = static_cast<long>(std::chrono::milliseconds(request.limit).count());
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Without this, libcurl may use signals for its timeouts, which does not suit a program with
  // many threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limitMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limitMs);
  // GitHub's API turns away requests that carry no User-Agent.
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Oakscribe");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  if (request.body) {
    // The POST option makes libcurl send a body, while the custom request set above still decides
    // the verb, so a PATCH stays a PATCH. The body is not copied and must live until the transfer
    // ends; its explicit size lets it hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  CURLcode code = curl_easy_perform(c);
  // An HTTP status such as 404 still counts as CURLE_OK here; this branch is for transfers that
  // failed. The generic text steps in when libcurl left the detail buffer empty.
  if (code != CURLE_OK) return fail(detail[0] ? detail : curl_easy_strerror(code));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

// Takes the fields by value so that sorting leaves the caller's list alone. For example, {b, "x
// y"} and {a, "1"} become "a=1&b=x%20y".
std::string formEncode(FormFields fields) {
  std::ranges::sort(fields, {}, &FormFields::value_type::first);
  std::string encoded;
  for (const auto& [key, value] : fields) {
    if (!encoded.empty()) encoded += '&';
    for (const std::string* part : {&key, &value}) {
      char* escaped = curl_easy_escape(nullptr, part->data(), static_cast<int>(part->size()));
      encoded += escaped ? escaped : "";
      curl_free(escaped);
      if (part == &key) encoded += '=';
    }
  }
  return encoded;
}

}  // namespace

std::string stringField(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

Result<Json> postForm(const std::string& url, const FormFields& fields,
                      std::chrono::seconds limit) {
  Result<ApiAnswer> answer = send(
      {"POST",
       url,
       {"Accept: application/json", "Content-Type: application/x-www-form-urlencoded", "Expect:"},
       formEncode(fields),
       limit});
  if (!answer) return fail(answer.error());
  // With exceptions off, malformed text parses to a discarded value, which is no object either, so
  // it ends in the same error as an array would.
  Json object = Json::parse(answer->body, nullptr, false);
  if (!object.is_object()) return fail(kUnexpectedAnswer);
  return object;
}

Result<ApiAnswer> githubAPI(const std::string& method, const std::string& url,
                            const std::string& token, const std::optional<std::string>& body,
                            std::chrono::seconds limit) {
  // The bare "Expect:" removes the header libcurl may add to larger bodies, and with it the wait
  // for a "100 Continue" answer.
  Exchange request{
      method.c_str(),
      url,
      {"Authorization: token " + token, "Accept: application/vnd.github+json", "Expect:"},
      body,
      limit};
  if (body) request.headers.push_back("Content-Type: application/json");
  Result<ApiAnswer> answer = send(request);
  if (!answer) return fail("couldn’t reach GitHub — check your internet connection");
  return answer;
}

Error githubStatusError(const std::string& body, long status, const std::string& doing) {
  // A body that is not JSON, or has no text under "message", yields "" and falls through to the
  // status line, as in "GitHub returned status 502 while listing your repositories".
  std::string message = stringField(Json::parse(body, nullptr, false), "message");
  if (!message.empty()) return Error{"GitHub: " + message, {}};
  return Error{"GitHub returned status " + std::to_string(status) + " while " + doing, {}};
}

}  // namespace oak
