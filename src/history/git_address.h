#pragma once
// Remote addresses: which one the network operation uses, whether it is
// GitHub's (and may carry the GitHub credential), and the folder a clone
// goes into. `webURL` is GitHub's web address of the build, e.g.
// "https://github.com".
#include <string>

namespace oak {

// GitHub SSH addresses ("git@github.com:you/book.git",
// "ssh://git@github.com/you/book.git") in their https form; any other
// address unchanged.
std::string fetchURL(const std::string& address, const std::string& webURL);

// True when the address has the scheme, host (any case) and port of GitHub's
// web address.
bool onGitHubWeb(const std::string& address, const std::string& webURL);

// "https://github.com/you/my-novel.git/" gives "my-novel"; "cloned-project"
// when nothing usable is left.
std::string repoFolderName(const std::string& address);

}  // namespace oak
