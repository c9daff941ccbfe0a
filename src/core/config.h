#pragma once
// Settings fixed when the program is built, overridable by the dev server
// and the tests.
#include <chrono>
#include <string>

namespace oak {

struct AppConfig {
  std::string supportURL = OAKSCRIBE_SUPPORT_URL;
  std::string githubClientId = OAKSCRIBE_GITHUB_CLIENT_ID;
  std::string githubWebURL = OAKSCRIBE_GITHUB_WEB_URL;
  std::string githubApiURL = OAKSCRIBE_GITHUB_API_URL;
  std::string fallbackEmail = OAKSCRIBE_FALLBACK_EMAIL;
  // Limits of the network operations; tests shorten them.
  std::chrono::seconds transferLimit{300};
  std::chrono::seconds apiRequestLimit{20};
  std::chrono::seconds deviceLoginLimit{15 * 60};
  // One second of the sign-in poll's waits (GitHub's interval, the 5-second
  // default and step).
  std::chrono::milliseconds devicePollSecond{1000};
};

}  // namespace oak
