// The GitHub account: device sign-in, the repository list, and creating a
// repository for a book.
#include "history/github_account.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include "core/text.h"
#include "history/git_remote.h"
#include "history/github_api.h"

namespace oak {

namespace {

constexpr const char* kPollNetworkFailure =
    "couldn’t reach GitHub — check your internet connection and try again";
// Failures in a row, not in total: one answer from GitHub sets the count back to zero.
constexpr int kPollFailureLimit = 10;
// This and the step below are in units of devicePollSecond. Both match the five seconds of the
// device flow standard, RFC 8628.
constexpr std::int64_t kDefaultPollWait = 5;
constexpr std::int64_t kSlowDownStep = 5;

// Trailing slashes of the base are dropped because `path` brings its own; a base ending in "//"
// and "/user" still meet with one slash.
std::string hostURL(const std::string& host, const char* path) {
  std::string url = host;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + path;
}

// The environment wins over the build setting, read afresh for every
// request.
std::string githubClientID(const AppConfig& config) {
  const char* fromEnv = std::getenv("OAKSCRIBE_GITHUB_CLIENT_ID");
  std::string trimmed(trimSpace(fromEnv ? fromEnv : ""));
  // A variable that is unset, empty or only blanks falls back to the build setting.
  return trimmed.empty() ? config.githubClientId : trimmed;
}

// The whole part of a JSON number, 0 for anything else.
std::int64_t wholeNumber(const Json& object, const char* key) {
  auto it = object.find(key);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  if (it == object.end() || !it->is_number()) return 0;
  // The parser stores non-negative integers as unsigned, so an ordinary 5 takes this branch;
  // values above the signed maximum are cut to it before the cast.
  if (it->is_number_unsigned()) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMax));
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  // Beyond the integer range the value saturates instead of overflowing.
  double value = std::trunc(it->get<double>());
  // As a double kMax rounds up to 2^63, which no longer fits, so equality must saturate too. Below
  // that the fraction is dropped: 5.9 gives 5 and -2.7 gives -2.
  if (value >= static_cast<double>(kMax)) return kMax;
  if (value <= -static_cast<double>(kMax)) return -kMax - 1;
  return static_cast<std::int64_t>(value);
}

// Asks at once, then pauses between requests until GitHub gives a token or a final refusal, or the
// sign-in limit passes. It blocks the calling thread throughout.
Result<std::string> pollForToken(const AppConfig& config, const std::string& deviceCode,
                                 std::int64_t interval) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + config.deviceLoginLimit;
  // No wait outlasts the sign-in itself, so a huge interval cannot overflow.
  const std::int64_t longest = config.deviceLoginLimit / config.devicePollSecond + 1;
  // wholeNumber gives 0 for a missing interval, which lands on the default here.
  std::int64_t wait = interval > 0 ? std::min(interval, longest) : kDefaultPollWait;
  auto pause = [&] {
    // The sleep is cut off at the deadline, after which the loop condition ends the polling.
    std::this_thread::sleep_until(
        std::min(deadline, Clock::now() + wait * config.devicePollSecond));
  };
  int failures = 0;
  while (Clock::now() < deadline) {
    Result<Json> answer = postForm(hostURL(config.githubWebURL, "/login/oauth/access_token"),
                                   {{"client_id", githubClientID(config)},
                                    {"device_code", deviceCode},
                                    {"grant_type", "urn:ietf:params:oauth:grant-type:device_code"}},
                                   config.apiRequestLimit);
    if (!answer) {
      // Nine failures in a row are each followed by a pause; the tenth gives up without one.
      if (++failures >= kPollFailureLimit) return fail(kPollNetworkFailure);
      pause();
      continue;
    }
    failures = 0;
    if (std::string token = stringField(*answer, "access_token"); !token.empty()) return token;
    std::string error = stringField(*answer, "error");
    if (error == "slow_down") {
      // The longer wait stays for all later requests: 5, then 10, then 15 if GitHub keeps asking.
      wait = std::min(wait + kSlowDownStep, longest);
    } else if (error == "access_denied") {
      return fail("sign-in was cancelled on GitHub");
    } else if (error == "expired_token") {
      return fail("the sign-in code expired — please try again");
    } else if (error != "authorization_pending") {
      // An unknown error ends the sign-in only if it comes with a description. Without one, or
      // with no error field at all, polling goes on until the deadline.
      std::string description = stringField(*answer, "error_description");
      if (!description.empty()) return fail(description);
    }
    pause();
  }
  return fail("sign-in timed out — please try again");
}

// The login of the token's owner, or "" when GitHub doesn't say.
std::string githubAPIUser(const AppConfig& config, const std::string& token) {
  Result<ApiAnswer> answer = githubAPI("GET", hostURL(config.githubApiURL, "/user"), token,
                                       std::nullopt, config.apiRequestLimit);
  if (!answer || answer->status != 200) return "";
  // Parsing with exceptions turned off yields a discarded value for a malformed body instead of
  // throwing.
  return stringField(Json::parse(answer->body, nullptr, false), "login");
}

GitHubAccount accountOf(const CurrentAccount& account) { return {account.signedIn, account.login}; }

// A missing or null member leaves the field as it is; one of another type
// makes the whole answer unexpected.
template <class T>
bool readMember(const Json& object, const char* key, T& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  // Only booleans and strings are handled: any T other than bool is checked and read as a string.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return false;
  } else {
    if (!it->is_string()) return false;
  }
  out = it->get<T>();
  return true;
}

Result<std::vector<GitHubRepo>> decodeRepos(const std::string& body) {
  Json list = Json::parse(body, nullptr, false);
  // A body that is not JSON parses to a discarded value, neither array nor null, and fails here. A
  // null body passes and the loop below sees no items.
  if (!list.is_array() && !list.is_null()) return fail(kUnexpectedAnswer);
  std::vector<GitHubRepo> repos;
  for (const Json& item : list) {
    GitHubRepo repo;
    // A null item becomes an entry with default fields, while an item of another type, or one
    // field of the wrong type, rejects the whole list.
    if (item.is_object()) {
      if (!readMember(item, "name", repo.name) || !readMember(item, "full_name", repo.fullName) ||
          !readMember(item, "private", repo.isPrivate) ||
          !readMember(item, "clone_url", repo.cloneUrl) ||
          !readMember(item, "updated_at", repo.updatedAt)) {
        return fail(kUnexpectedAnswer);
      }
    } else if (!item.is_null()) {
      return fail(kUnexpectedAnswer);
    }
    repos.push_back(std::move(repo));
  }
  return repos;
}

// "/books/novel/" gives "novel" and "novel" stays as it is. The size checks keep a lone "/" from
// being stripped to nothing.
std::string folderName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

}  // namespace

Result<GitHubLogin> githubStartLogin(const AppConfig& config) {
  std::string clientId = githubClientID(config);
  if (clientId.empty()) {
    return fail("GitHub sign-in isn’t set up in this build yet (missing OAuth client ID).");
  }
  Result<Json> answer =
      postForm(hostURL(config.githubWebURL, "/login/device/code"),
               {{"client_id", clientId}, {"scope", "repo"}}, config.apiRequestLimit);
  if (!answer) return fail(answer.error());
  // GitHub's own explanation is tested before the codes, so the writer sees it and not the general
  // message below.
  if (std::string description = stringField(*answer, "error_description"); !description.empty()) {
    return fail(description);
  }
  GitHubLogin login{stringField(*answer, "user_code"), stringField(*answer, "verification_uri"),
                    stringField(*answer, "device_code"), wholeNumber(*answer, "interval")};
  // The writer types the user code and githubFinishLogin polls with the device code, so neither
  // can be missing. A missing interval is tolerated, because pollForToken has a default.
  if (login.deviceCode.empty() || login.userCode.empty()) {
    return fail("GitHub didn’t return a sign-in code; please try again");
  }
  return login;
}

// Runs to its end even when the interface stops waiting: a writer who
// confirms late is still signed in.
Result<GitHubAccount> githubFinishLogin(const AppConfig& config, SecretBackend& secrets,
                                        const std::string& deviceCode, std::int64_t interval) {
  Result<std::string> token = pollForToken(config, deviceCode, interval);
  if (!token) return fail(token.error());
  std::string login = githubAPIUser(config, *token);
  // Failing to learn the login does not waste the token: it is stored under kUnknownLogin, and
  // authFor can still use it.
  Status stored = keychainWrite(secrets, login.empty() ? kUnknownLogin : login, *token);
  if (!stored) return wrap("signed in, but couldn’t save your GitHub credential: ", stored.error());
  // Read back from the store, so the answer shows what later calls will find.
  return accountOf(currentAccount(secrets));
}

Result<GitHubAccount> githubStatus(SecretBackend& secrets) {
  return accountOf(currentAccount(secrets));
}

Result<std::vector<GitHubRepo>> githubListRepos(const AppConfig& config, SecretBackend& secrets) {
  std::string token = keychainRead(secrets).token;
  if (token.empty()) return fail("sign in to GitHub first");
  Result<ApiAnswer> answer =
      githubAPI("GET", hostURL(config.githubApiURL, "/user/repos?per_page=100&sort=updated"), token,
                std::nullopt, config.apiRequestLimit);
  if (!answer) return fail(answer.error());
  if (answer->status == 401) {
    // A 401 means the token no longer works. Erasing it makes the next call stop at the sign-in
    // check above without going to the network.
    keychainErase(secrets);
    return fail("your GitHub sign-in has expired — please sign in again");
  }
  if (answer->status != 200) {
    return fail(githubStatusError(answer->body, answer->status, "listing your repositories"));
  }
  return decodeRepos(answer->body);
}

// The repository may exist on GitHub even when connecting or the first
// backup fails; both steps report their own errors.
Result<GitState> gitCreateRepo(const AppConfig& config, SecretBackend& secrets,
                               const std::string& path) {
  std::error_code ignored;
  // With the error code overload nothing is thrown, and a path that cannot be examined counts as
  // having no history. This check and the token check come before the request so that no
  // repository is created for a book that cannot be backed up yet.
  if (!std::filesystem::exists(std::filesystem::path(path) / ".git", ignored)) {
    return fail("turn on version history before backing up to GitHub");
  }
  std::string token = keychainRead(secrets).token;
  if (token.empty()) return fail("sign in to GitHub first");
  Json request{
      {"description", "An Oakscribe project"}, {"name", folderName(path)}, {"private", true}};
  Result<ApiAnswer> answer = githubAPI("POST", hostURL(config.githubApiURL, "/user/repos"), token,
                                       request.dump(-1, ' ', false, Json::error_handler_t::replace),
                                       config.apiRequestLimit);
  if (!answer) return fail(answer.error());
  // Creation is answered with 201, so any other status, even another success code, is reported as
  // a failure.
  if (answer->status != 201) {
    return fail(githubStatusError(answer->body, answer->status, "creating the repository"));
  }
  std::string cloneURL = stringField(Json::parse(answer->body, nullptr, false), "clone_url");
  if (cloneURL.empty()) return fail("GitHub didn’t return a repository URL");
  // Connecting comes first because gitPush reads the address from the repository's configuration.
  // If the push then fails the address stays stored, so a later gitPush can try again without
  // creating another repository.
  Result<GitState> connected = gitSetRemote(secrets, path, cloneURL);
  if (!connected) return connected;
  return gitPush(config, secrets, path);
}

}  // namespace oak
