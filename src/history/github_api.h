#pragma once
// Requests to GitHub's two hosts: form posts to the sign-in endpoints and
// token-authenticated requests to the REST API. Each request is bounded by
// the given limit as a whole and follows no redirect, so nothing goes to a
// host other than the one named.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "core/result.h"

namespace oak {

inline constexpr const char* kUnexpectedAnswer = "unexpected response from GitHub";

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The answer decoded as one JSON object, whatever its HTTP status; a
// transport failure comes back with the HTTP client's own text.
Result<Json> postForm(const std::string& url, const FormFields& fields, std::chrono::seconds limit);

struct ApiAnswer {
  long status = 0;
  std::string body;
};

// The status is left for the caller to judge.
Result<ApiAnswer> githubAPI(const std::string& method, const std::string& url,
                            const std::string& token, const std::optional<std::string>& body,
                            std::chrono::seconds limit);

// The error for an answer with an unexpected status; doing names the
// activity ("listing your repositories").
Error githubStatusError(const std::string& body, long status, const std::string& doing);

// A string member of a JSON object, or "" when absent or of another type.
std::string stringField(const Json& object, const char* key);

}  // namespace oak
