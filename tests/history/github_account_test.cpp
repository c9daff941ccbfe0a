/*
 * Tests signing in to GitHub with a device code, the stored account, listing repositories and
 * creating one, all against scripted HTTP servers. Two of them stand for GitHub, one for the web
 * site and one for the API, so a test can tell which host got the token. An App gets both
 * addresses and its time limits from config(), and keeps the credential in a memory store the
 * tests can read directly. A test scripts the answers for a route, makes the call, and checks the
 * result and the recorded requests; the last answer of a script also serves later requests.
 */
#include <git2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/app.h"
#include "history/account_operations.h"
#include "history/credential_store.h"
#include "support/app_services.h"
#include "support/fake_github.h"
#include "support/loopback_faults.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

using namespace std::chrono_literals;
using test::FakeGitHub;
using test::FakeReply;
using test::RecordedRequest;

constexpr const char* kBuiltInClient = "Iv1builtin0000000000";
// Must equal the access_token in kGranted, which spells it out again inside its raw string.
constexpr const char* kToken = "gho_s3cr3t-t0ken";
// Stretches one second of polling to just 10 ms of real time, so an interval of 5 waits 50 ms. The
// overall limits in config() are real seconds and are not scaled.
constexpr auto kPollSecond = 10ms;

// A route is the method and the path without the query: kReposRoute also matches
// /user/repos?per_page=100&sort=updated.
const char* const kDeviceRoute = "POST /login/device/code";
const char* const kTokenRoute = "POST /login/oauth/access_token";
const char* const kUserRoute = "GET /user";
const char* const kReposRoute = "GET /user/repos";
const char* const kCreateRoute = "POST /user/repos";

// One answer of GitHub and the error it must give.
struct AnswerCase {
  FakeReply answer;
  const char* error;
};

// The status is a success, so it is the body that has to be recognised as unusable.
const FakeReply kGarbage{200, "<html>we are down</html>"};
const FakeReply kPending{200, R"({"error":"authorization_pending"})"};
// The interval of 10 in this answer lets a test tell adding 5 to the current wait from adopting
// the number GitHub sends.
const FakeReply kSlowDown{200, R"({"error":"slow_down","interval":10})"};
const FakeReply kGranted{200, R"({"access_token":"gho_s3cr3t-t0ken","token_type":"bearer"})"};

// The client id comes from the environment first; every test starts
// without it and leaves it as it found it.
class ClientIdEnv {
 public:
  ClientIdEnv() {
    // An unset variable and an empty one differ: saved_ stays empty just for the first, so the
    // destructor knows whether to restore or remove.
    if (const char* value = std::getenv(kName)) saved_ = value;
    unsetenv(kName);
  }
  ~ClientIdEnv() {
    if (saved_) {
      setenv(kName, saved_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  void set(const char* value) { setenv(kName, value, 1); }

 private:
  static constexpr const char* kName = "OAKSCRIBE_GITHUB_CLIENT_ID";
  // Holds a copy, because the pointer from getenv need not stay valid once the variable is
  // changed.
  std::optional<std::string> saved_;
};

// A store that has nothing and refuses to save, for the case where GitHub grants the token but it
// cannot be kept. The number returned by write must reappear in the error message.
class FailingStore final : public SecretBackend {
 public:
  std::int32_t read(const std::string&, StoredSecret&) override { return kSecretNotFound; }
  std::int32_t write(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
    return -25308;
  }
  void erase(const std::string&) override {}
};

// Common ground for the account tests. Each test gets fresh servers, an empty store and an
// environment without the client id, so no sign-in or request carries over from another test.
class GitHubAccountTest : public testing::Test {
 protected:
  AppConfig config(const std::string& web, const std::string& api) const {
    AppConfig c;
    c.githubClientId = kBuiltInClient;
    c.githubWebURL = web;
    c.githubApiURL = api;
    c.apiRequestLimit = 2s;
    c.deviceLoginLimit = 30s;
    c.devicePollSecond = kPollSecond;
    return c;
  }
  // Every App made here shares the fixture's store, so a test can prepare or inspect the
  // credential from outside.
  App makeApp() const { return App(test::testFacilities(store), config(web.url(), api.url())); }

  // Writes the credential straight into the store, without the device flow and without any
  // request.
  void signIn(const std::string& login = "octo-writer") {
    ASSERT_TRUE(keychainWrite(*store, login, kToken));
  }

  // The token goes to the API host only, in the Authorization header.
  void expectTokenOnlyInApiAuthorization() const {
    // The web host takes part in the sign-in but must not see its result, neither in a header nor
    // in a body.
    for (const RecordedRequest& request : web.requests()) {
      SCOPED_TRACE(request.target);
      EXPECT_EQ(request.header("authorization"), "");
      EXPECT_EQ(request.body.find(kToken), std::string::npos);
    }
    // Both loops pass when nothing was recorded, so a test that relies on them also checks
    // separately which requests were made.
    for (const RecordedRequest& request : api.requests()) {
      SCOPED_TRACE(request.target);
      EXPECT_EQ(request.header("authorization"), std::string("token ") + kToken);
      EXPECT_EQ(request.header("accept"), "application/vnd.github+json");
    }
  }

  ClientIdEnv env;
  FakeGitHub web;
  FakeGitHub api;
  std::shared_ptr<SecretBackend> store = makeMemorySecretBackend();
};

// --- Starting a sign-in ---------------------------------------------------

TEST_F(GitHubAccountTest, StartLoginReadsTheDeviceCodeAnswer) {
  // A case with a login must succeed with those values; one without must fail with the given
  // error. A missing verification address becomes an empty string, but a missing code of either
  // kind, or one that is not text, is an error. The interval is read leniently: 7.9 is cut to 7,
  // the string "5" gives 0, and 1e300 is capped at the largest 64-bit value. An interval of 0 is
  // harmless later, as githubFinishLogin then waits 5.
  struct Case {
    const char* name;
    std::string answer;
    std::optional<GitHubLogin> login;
    const char* error;
  } cases[] = {
      {"complete",
       R"({"device_code":"dc-1","user_code":"WDJB-MJHT","verification_uri":"https://github.com/login/device","expires_in":900,"interval":5})",
       GitHubLogin{"WDJB-MJHT", "https://github.com/login/device", "dc-1", 5}, nullptr},
      {"fractional interval", R"({"device_code":"dc","user_code":"uc","interval":7.9})",
       GitHubLogin{"uc", "", "dc", 7}, nullptr},
      {"interval not a number", R"({"device_code":"dc","user_code":"uc","interval":"5"})",
       GitHubLogin{"uc", "", "dc", 0}, nullptr},
      {"huge interval", R"({"device_code":"dc","user_code":"uc","interval":1e300})",
       GitHubLogin{"uc", "", "dc", std::numeric_limits<std::int64_t>::max()}, nullptr},
      {"GitHub's description", R"({"error":"unauthorized_client","error_description":"Nope."})",
       std::nullopt, "Nope."},
      {"no user code", R"({"device_code":"dc","user_code":7})", std::nullopt,
       "GitHub didn’t return a sign-in code; please try again"},
      {"no device code", R"({"user_code":"uc"})", std::nullopt,
       "GitHub didn’t return a sign-in code; please try again"},
      {"not JSON", kGarbage.body, std::nullopt, "unexpected response from GitHub"},
      {"JSON but no object", "[1,2]", std::nullopt, "unexpected response from GitHub"},
  };
  App app = makeApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripting the route again makes this case's answer the current one for the same server and
    // App.
    web.script(kDeviceRoute, {{200, c.answer}});
    Result<GitHubLogin> login = githubStartLogin(app.services());
    if (c.login) {
      ASSERT_TRUE(login) << login.error().message;
      EXPECT_EQ(login->userCode, c.login->userCode);
      EXPECT_EQ(login->verificationUri, c.login->verificationUri);
      EXPECT_EQ(login->deviceCode, c.login->deviceCode);
      EXPECT_EQ(login->interval, c.login->interval);
    } else {
      ASSERT_FALSE(login);
      EXPECT_EQ(login.error().message, c.error);
    }
  }
  // The request does not depend on the answer, so looking at the first one is enough. The codes
  // are fetched from the web host, and the API sees no request at all.
  RecordedRequest request = web.requests(kDeviceRoute).at(0);
  EXPECT_EQ(request.body, std::string("client_id=") + kBuiltInClient + "&scope=repo");
  EXPECT_EQ(request.header("accept"), "application/json");
  EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(api.requests().empty());
  expectTokenOnlyInApiAuthorization();
}

// The environment wins over the built-in id once trimmed, and a blank value counts as unset. The
// unset case has to come first, since a value set in one pass stays in place for the next.
TEST_F(GitHubAccountTest, ClientIdComesFromTheEnvironmentThenTheBuild) {
  web.script(kDeviceRoute, {{200, R"({"device_code":"dc","user_code":"uc","interval":1})"}});
  web.script(kTokenRoute, {kGranted});
  struct Case {
    const char* env;
    const char* expected;
  } cases[] = {
      {nullptr, kBuiltInClient}, {"  \t ", kBuiltInClient}, {" Iv1fromenv ", "Iv1fromenv"}};
  App app = makeApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    if (c.env) env.set(c.env);
    ASSERT_TRUE(githubStartLogin(app.services()));
    ASSERT_TRUE(githubFinishLogin(app.services(), "dc", 1));
    // The closing "&" makes the whole value count; without it a longer id with the same beginning
    // would pass. Both steps of the sign-in must send the same id.
    std::string field = std::string("client_id=") + c.expected + "&";
    EXPECT_TRUE(web.requests(kDeviceRoute).back().body.starts_with(field));
    EXPECT_TRUE(web.requests(kTokenRoute).back().body.starts_with(field));
  }
}

// With a blank variable and an empty built-in id there is nothing to identify the program by, so
// the call ends before any request is sent.
TEST_F(GitHubAccountTest, NoClientIdMeansSignInIsNotSetUp) {
  AppConfig c = config(web.url(), api.url());
  c.githubClientId = "";
  env.set("   ");
  App app(test::testFacilities(store), c);
  Result<GitHubLogin> login = githubStartLogin(app.services());
  ASSERT_FALSE(login);
  EXPECT_EQ(login.error().message,
            "GitHub sign-in isn’t set up in this build yet (missing OAuth client ID).");
  EXPECT_TRUE(web.requests().empty());
}

// --- Finishing a sign-in --------------------------------------------------

TEST_F(GitHubAccountTest, FinishLoginStoresTheTokenUnderTheLogin) {
  // Two pending answers and then the token make three polls, with two waits between them.
  web.script(kTokenRoute, {kPending, kPending, kGranted});
  api.script(kUserRoute, {{200, R"({"login":"octo-writer","id":1})"}});
  App app = makeApp();
  Result<GitHubAccount> account = githubFinishLogin(app.services(), "dc-42", 3);
  ASSERT_TRUE(account) << account.error().message;
  EXPECT_TRUE(account->signedIn);
  EXPECT_EQ(account->login, "octo-writer");
  // Reading the store directly shows that the login fetched from the API, and not some
  // placeholder, names the saved entry.
  KeychainEntry stored = keychainRead(*store);
  EXPECT_EQ(stored.account, "octo-writer");
  EXPECT_EQ(stored.token, kToken);

  auto polls = web.requests(kTokenRoute);
  ASSERT_EQ(polls.size(), 3u);
  // The colons of the grant type must be percent-encoded as %3A, because the body is a form.
  EXPECT_EQ(polls[0].body, std::string("client_id=") + kBuiltInClient +
                               "&device_code=dc-42&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-"
                               "type%3Adevice_code");
  EXPECT_EQ(polls[0].header("accept"), "application/json");
  // The gap is measured between arrivals at the server. With interval 3 it is at least 30 ms;
  // there is no upper bound here, since a busy machine may add to it.
  for (std::size_t i = 1; i < polls.size(); ++i)
    EXPECT_GE(polls[i].at - polls[i - 1].at, 3 * kPollSecond);
  // The account is looked up once, after the token has arrived, and not on every poll.
  ASSERT_EQ(api.requests(kUserRoute).size(), 1u);
  expectTokenOnlyInApiAuthorization();
  EXPECT_EQ(githubStatus(app.services())->login, "octo-writer");
}

// An interval of zero or less is replaced by 5. Each slow_down adds 5 to the current wait, so a
// start of 5 gives 10 and then 15, and a pending answer leaves it at 15. The second slow_down
// again names 10, which shows that the number in the answer is not what sets the wait.
TEST_F(GitHubAccountTest, WaitsFollowTheIntervalAndGrowOnSlowDown) {
  struct Case {
    const char* name;
    std::int64_t interval;
    std::vector<FakeReply> answers;
    std::vector<int> waits;  // in poll seconds, at least
  } cases[] = {
      {"interval 0 waits 5", 0, {kPending, kGranted}, {5}},
      {"negative interval waits 5", -3, {kPending, kGranted}, {5}},
      {"slow_down adds 5 each time", 5, {kSlowDown, kSlowDown, kPending, kGranted}, {10, 15, 15}},
  };
  App app = makeApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A server of its own per case keeps the list of polls free of those from the case before.
    FakeGitHub fresh;
    fresh.script(kTokenRoute, c.answers);
    App local(test::testFacilities(store), config(fresh.url(), api.url()));
    ASSERT_TRUE(githubFinishLogin(local.services(), "dc", c.interval));
    auto polls = fresh.requests(kTokenRoute);
    // There is one more poll than there are waits. For the slow_down case the waits add up to 40
    // poll seconds, or 400 ms, and the upper bound below comes to 2 * (3 * 20 + 10) * 10 ms = 1.4
    // s.
    ASSERT_EQ(polls.size(), c.waits.size() + 1);
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      EXPECT_GE(polls[i + 1].at - polls[i].at, c.waits[i] * kPollSecond) << "wait " << i;
    }
    // The slowest case would take twice as long if the step were doubled.
    EXPECT_LT(polls.back().at - polls.front().at, 2 * (c.waits.size() * 20 + 10) * kPollSecond);
  }
}

// These answers are final, so polling stops at once. The error in the body decides, not the
// status: expired_token arrives with 400 and still gets its own message. An error the program has
// no words for is shown with GitHub's description.
TEST_F(GitHubAccountTest, FinishLoginEndsOnGitHubsVerdict) {
  struct Case {
    std::vector<FakeReply> answers;
    const char* error;
  } cases[] = {
      {{kPending, {200, R"({"error":"access_denied"})"}}, "sign-in was cancelled on GitHub"},
      {{{400, R"({"error":"expired_token"})"}}, "the sign-in code expired — please try again"},
      {{{200,
         R"({"error":"incorrect_client_credentials","error_description":"The client_id is wrong."})"}},
       "The client_id is wrong."},
  };
  App app = makeApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    web.script(kTokenRoute, c.answers);
    Result<GitHubAccount> account = githubFinishLogin(app.services(), "dc", 1);
    ASSERT_FALSE(account);
    EXPECT_EQ(account.error().message, c.error);
    EXPECT_FALSE(keychainRead(*store).found);
  }
  // No token was granted, so there was nothing to look up an account with.
  EXPECT_TRUE(api.requests().empty());
}

// The counterpart to a described error: an unknown one without a description, or an empty object
// with status 500, gives nothing to show the user, so the sign-in goes on until the token comes.
TEST_F(GitHubAccountTest, UnknownAnswersWithoutDescriptionKeepPolling) {
  web.script(kTokenRoute, {{200, R"({"error":"something_new"})"}, {500, "{}"}, kGranted});
  App app = makeApp();
  ASSERT_TRUE(githubFinishLogin(app.services(), "dc", 1));
  EXPECT_EQ(web.requests(kTokenRoute).size(), 3u);
}

TEST_F(GitHubAccountTest, TenFailedPollsInARowEndTheSignIn) {
  // Nine failures, one valid answer, nine more failures and the token make 20 polls. The valid
  // answer resets the count; if failures were added up over the whole sign-in, the eleventh poll
  // would bring the tenth and end it.
  std::vector<FakeReply> nineThenPending(9, kGarbage);
  nineThenPending.push_back(kPending);
  nineThenPending.insert(nineThenPending.end(), 9, kGarbage);
  nineThenPending.push_back(kGranted);
  web.script(kTokenRoute, nineThenPending);
  App app = makeApp();
  ASSERT_TRUE(githubFinishLogin(app.services(), "dc", 1)) << "nine failures are forgiven";
  EXPECT_EQ(web.requests(kTokenRoute).size(), 20u);

  // The first half has just signed in, so its credential must go before the check that the failing
  // sign-in stores nothing.
  keychainErase(*store);
  FakeGitHub broken;
  // One scripted answer is enough, as it is repeated for each poll.
  broken.script(kTokenRoute, {kGarbage});
  App failing(test::testFacilities(store), config(broken.url(), api.url()));
  Result<GitHubAccount> account = githubFinishLogin(failing.services(), "dc", 1);
  ASSERT_FALSE(account);
  EXPECT_EQ(account.error().message,
            "couldn’t reach GitHub — check your internet connection and try again");
  EXPECT_EQ(broken.requests(kTokenRoute).size(), 10u);
  EXPECT_FALSE(keychainRead(*store).found);
}

// The deadline must cap the wait itself, not just be checked between polls. The interval here is
// also too large to compute with carelessly: 10^12 poll seconds of 10 ms are 10^19 nanoseconds,
// more than a signed 64-bit count can hold.
TEST_F(GitHubAccountTest, SignInGivesUpAtTheDeadline) {
  web.script(kTokenRoute, {kPending});
  AppConfig c = config(web.url(), api.url());
  c.deviceLoginLimit = 1s;
  App app(test::testFacilities(store), c);
  auto started = std::chrono::steady_clock::now();
  // An interval far beyond the deadline does not stretch the call.
  Result<GitHubAccount> account = githubFinishLogin(app.services(), "dc", 1'000'000'000'000);
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(account);
  EXPECT_EQ(account.error().message, "sign-in timed out — please try again");
  // The lower bound shows that the call did wait for its deadline and did not give up on seeing
  // the huge interval.
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 5s);
  EXPECT_EQ(web.requests(kTokenRoute).size(), 1u);
}

// A failed account lookup does not waste the token that was granted. The caller sees an empty
// login, while the store needs some account name and gets "x-access-token".
TEST_F(GitHubAccountTest, UnknownLoginIsStoredAsAccessTokenUser) {
  web.script(kTokenRoute, {kGranted});
  api.script(kUserRoute, {{500, R"({"message":"oops"})"}});
  App app = makeApp();
  Result<GitHubAccount> account = githubFinishLogin(app.services(), "dc", 1);
  ASSERT_TRUE(account) << account.error().message;
  EXPECT_TRUE(account->signedIn);
  EXPECT_EQ(account->login, "");
  EXPECT_EQ(keychainRead(*store).account, "x-access-token");
}

TEST_F(GitHubAccountTest, FailingStoreIsReportedWithoutTheToken) {
  web.script(kTokenRoute, {kGranted});
  api.script(kUserRoute, {{200, R"({"login":"octo-writer"})"}});
  AppConfig c = config(web.url(), api.url());
  // Everything up to saving works as usual, so the error can come only from the store.
  App app(test::testFacilities(std::make_shared<FailingStore>()), c);
  Result<GitHubAccount> account = githubFinishLogin(app.services(), "dc", 1);
  ASSERT_FALSE(account);
  // Comparing the whole message also shows that the token is not part of it.
  EXPECT_EQ(account.error().message,
            "signed in, but couldn’t save your GitHub credential: keychain error -25308");
}

// --- Status and repositories -----------------------------------------------

TEST_F(GitHubAccountTest, StatusShowsTheStoredAccount) {
  App app = makeApp();
  Result<GitHubAccount> account = githubStatus(app.services());
  ASSERT_TRUE(account);
  EXPECT_FALSE(account->signedIn);
  // The same App must notice a credential stored after it was made, so the status has to be read
  // from the store on each call.
  signIn();
  EXPECT_TRUE(githubStatus(app.services())->signedIn);
  EXPECT_EQ(githubStatus(app.services())->login, "octo-writer");
}

TEST_F(GitHubAccountTest, ListsRepositoriesInGitHubsOrder) {
  signIn();
  // The second entry has a null clone_url and no updated_at; both must come out as empty strings
  // and not fail the list. The id in the first is not wanted and is dropped.
  api.script(kReposRoute, {{200, R"([
    {"name":"my-novel","full_name":"octo/my-novel","private":true,
     "clone_url":"https://github.com/octo/my-novel.git","updated_at":"2024-05-01T10:00:00Z","id":1},
    {"name":"notes","full_name":"octo/notes","private":false,"clone_url":null}
  ])"}});
  App app = makeApp();
  Result<std::vector<GitHubRepo>> repos = githubListRepos(app.services());
  ASSERT_TRUE(repos) << repos.error().message;
  ASSERT_EQ(repos->size(), 2u);
  // Compares parsed values rather than text, so the order of the keys does not matter, while the
  // order of the repositories does.
  EXPECT_EQ(Json(*repos), Json::parse(R"([
    {"name":"my-novel","fullName":"octo/my-novel","private":true,
     "cloneUrl":"https://github.com/octo/my-novel.git","updatedAt":"2024-05-01T10:00:00Z"},
    {"name":"notes","fullName":"octo/notes","private":false,"cloneUrl":"","updatedAt":""}
  ])"));
  // The order is GitHub's own, asked for with sort=updated; the program keeps it as received.
  EXPECT_EQ(api.requests(kReposRoute).at(0).target, "/user/repos?per_page=100&sort=updated");
  expectTokenOnlyInApiAuthorization();

  // An account without repositories is a success with an empty list.
  api.script(kReposRoute, {{200, "[]"}});
  ASSERT_TRUE(githubListRepos(app.services()));
  EXPECT_TRUE(githubListRepos(app.services())->empty());
}

TEST_F(GitHubAccountTest, ListingErrors) {
  // A failed status shows GitHub's message if there is one and otherwise the status number. An
  // answer with status 200 must be a list of objects with the right types: a single bad entry,
  // such as "private":"yes", fails the whole list instead of being skipped.
  const AnswerCase cases[] = {
      {{500, R"({"message":"Server Error"})"}, "GitHub: Server Error"},
      {{403, R"({"message":""})"}, "GitHub returned status 403 while listing your repositories"},
      {{502, "<html>"}, "GitHub returned status 502 while listing your repositories"},
      {kGarbage, "unexpected response from GitHub"},
      {{200, R"({"name":"not a list"})"}, "unexpected response from GitHub"},
      {{200, R"([{"name":"x","private":"yes"}])"}, "unexpected response from GitHub"},
      {{200, R"([42])"}, "unexpected response from GitHub"},
  };
  signIn();
  App app = makeApp();
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.answer.body);
    api.script(kReposRoute, {c.answer});
    Result<std::vector<GitHubRepo>> repos = githubListRepos(app.services());
    ASSERT_FALSE(repos);
    EXPECT_EQ(repos.error().message, c.error);
  }
  EXPECT_TRUE(githubStatus(app.services())->signedIn) << "only 401 signs out";
}

// A 401 means the token is no longer accepted, so it is removed from the store. The second listing
// then stops at the missing sign-in, which is why the API has seen one request in all.
TEST_F(GitHubAccountTest, ExpiredTokenOnListingSignsOut) {
  signIn();
  api.script(kReposRoute, {{401, R"({"message":"Bad credentials"})"}});
  App app = makeApp();
  Result<std::vector<GitHubRepo>> repos = githubListRepos(app.services());
  ASSERT_FALSE(repos);
  EXPECT_EQ(repos.error().message, "your GitHub sign-in has expired — please sign in again");
  EXPECT_FALSE(githubStatus(app.services())->signedIn);
  EXPECT_FALSE(keychainRead(*store).found);

  repos = githubListRepos(app.services());
  ASSERT_FALSE(repos);
  EXPECT_EQ(repos.error().message, "sign in to GitHub first");
  EXPECT_EQ(api.requests().size(), 1u);
}

// --- Creating a repository -------------------------------------------------

class CreateRepoTest : public GitHubAccountTest {
 protected:
  // libgit2 must be initialised before its other calls and counts its users, so TearDown gives
  // back exactly the one use taken here. The repository has no commits; its existence is all these
  // tests need, and the handle can be freed at once.
  void SetUp() override {
    git_libgit2_init();
    git_repository* repo = nullptr;
    ASSERT_EQ(git_repository_init(&repo, project.c_str(), 0), 0);
    git_repository_free(repo);
  }
  void TearDown() override { git_libgit2_shutdown(); }

  test::TempDir folder;
  // Built from folder, which therefore has to be declared above it.
  std::string project = (folder / "My Novel").string();
};

TEST_F(CreateRepoTest, AsksForAPrivateRepositoryNamedAfterTheFolder) {
  signIn();
  // The refusal ends the call right after the request, so the body can be checked without
  // connecting or pushing anything.
  api.script(kCreateRoute, {{422, R"({"message":"Repository creation failed."})"}});
  App app = makeApp();
  // The trailing slash matters: the last component of a path that ends in a slash is empty in
  // std::filesystem, yet the name sent must be "My Novel".
  Result<GitState> state = gitCreateRepo(app.services(), project + "/");
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().message, "GitHub: Repository creation failed.");

  RecordedRequest request = api.requests(kCreateRoute).at(0);
  // The body is compared as text, so this test also fixes the order of its keys.
  EXPECT_EQ(request.body,
            R"({"description":"An Oakscribe project","name":"My Novel","private":true})");
  EXPECT_EQ(request.header("content-type"), "application/json");
  expectTokenOnlyInApiAuthorization();
}

// The sign-in is checked before the history: the first call has a repository but no account, the
// second an account but no repository. Both end before GitHub is asked, so no empty repository is
// left behind there.
TEST_F(CreateRepoTest, RefusesWithoutHistoryOrSignIn) {
  App app = makeApp();
  Result<GitState> state = gitCreateRepo(app.services(), project);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().message, "sign in to GitHub first");

  signIn();
  state = gitCreateRepo(app.services(), (folder / "no-history").string());
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().message, "turn on version history before backing up to GitHub");
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(CreateRepoTest, CreatedRepositoryNeedsACloneAddress) {
  // Only status 201 counts as created. The last case has a usable address but status 200 and is
  // refused; the first two have the right status but no address that could become the remote.
  const AnswerCase cases[] = {
      {{201, R"({"name":"My Novel"})"}, "GitHub didn’t return a repository URL"},
      {{201, "not json"}, "GitHub didn’t return a repository URL"},
      {{200, R"({"clone_url":"https://github.com/octo/x.git"})"},
       "GitHub returned status 200 while creating the repository"},
  };
  signIn();
  App app = makeApp();
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.answer.body);
    api.script(kCreateRoute, {c.answer});
    Result<GitState> state = gitCreateRepo(app.services(), project);
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().message, c.error);
  }
}

// --- Network faults ------------------------------------------------------

TEST_F(GitHubAccountTest, UnreachableGitHub) {
  test::SilentServer silent;
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {{"never answers", silent.url()}, {"nothing listening", test::closedPortURL()}};
  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both hosts point to the same dead address, as listing uses the API and starting a sign-in
    // uses the web host.
    AppConfig cfg = config(c.url, c.url);
    // With one second per request the two calls take about 2 seconds at worst, well under the 5
    // checked below.
    cfg.apiRequestLimit = 1s;
    App app(test::testFacilities(store), cfg);
    auto started = std::chrono::steady_clock::now();
    Result<std::vector<GitHubRepo>> repos = githubListRepos(app.services());
    ASSERT_FALSE(repos);
    EXPECT_EQ(repos.error().message, "couldn’t reach GitHub — check your internet connection");
    // The client's own words for the device code request.
    Result<GitHubLogin> login = githubStartLogin(app.services());
    ASSERT_FALSE(login);
    EXPECT_FALSE(login.error().message.empty());
    // The listing replaces the network error with its own sentence, whereas this call passes on
    // the HTTP client's text, so the sentence's opening word must be absent.
    EXPECT_EQ(login.error().message.find("couldn’t"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // Unlike a 401, silence says nothing about the token, so the credential has to stay.
    EXPECT_TRUE(githubStatus(app.services())->signedIn) << "a network failure signs nobody out";
  }
}

}  // namespace
}  // namespace oak
