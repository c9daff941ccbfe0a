/*
 * Sorts libgit2 failures into GitFault causes and turns those causes into messages for the writer.
 * classifyGitError reads the library's last error and attaches a cause where it recognises one;
 * the friendly functions then choose their wording mostly by that cause. An error they do not
 * recognise keeps its own message.
 */
#include "history/git_errors.h"

#include <git2.h>

#include "history/git_address.h"

namespace oak {

namespace {

// The number is ignored in message() because the specific text travels in Error::message.
class GitFaultCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "git"; }
  std::string message(int) const override { return "Git transfer failure"; }
};

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool is(const Error& error, GitFault fault) { return error.cause == make_error_code(fault); }

}  // namespace

const std::error_category& gitFaultCategory() {
  // Error codes compare categories by address, so there must be one shared object for the
  // comparison in is() to work.
  static const GitFaultCategory category;
  return category;
}

std::error_code make_error_code(GitFault fault) {
  // The enumerators start at 1 because a std::error_code with value 0 reads as no error.
  return {static_cast<int>(fault), gitFaultCategory()};
}

Error gitFault(GitFault fault, std::string message) {
  return Error{std::move(message), make_error_code(fault)};
}

Error classifyGitError(int code) {
  // Call this right after the failing library call on the same thread, since a later failure
  // replaces the stored error.
  const git_error* last = git_error_last();
  std::string message = last && last->message ? last->message : "unknown Git error";
  int kind = last ? last->klass : GIT_ERROR_NONE;
  // Login failures are tested first, so a message with status code 401 becomes auth even when the
  // library files it under its network class. The text is searched because the return code alone
  // may not tell an HTTP refusal apart.
  if (code == GIT_EAUTH || contains(message, "status code: 401") ||
      contains(message, "status code: 403") || contains(message, "authentication")) {
    return gitFault(GitFault::auth, message);
  }
  if (code == GIT_ENONFASTFORWARD) return gitFault(GitFault::nonFastForward, message);
  if (contains(message, "status code: 404")) return gitFault(GitFault::notFound, message);
  if (kind == GIT_ERROR_NET || kind == GIT_ERROR_SSL || code == GIT_ECERTIFICATE) {
    return gitFault(GitFault::network, message);
  }
  // An empty cause makes the friendly functions fall back to this message.
  return Error{message, {}};
}

bool isAuthError(const Error& error) { return is(error, GitFault::auth); }

bool isNetworkError(const Error& error) { return is(error, GitFault::network); }

std::string friendlyAuthError(const Error& error) {
  if (isAuthError(error)) {
    return "couldn’t sign in to GitHub — you may need to sign in again under “Back up to GitHub”";
  }
  if (isNetworkError(error)) {
    return "couldn’t reach GitHub — check your internet connection and try again";
  }
  return error.message;
}

std::string friendlyPushError(const Error& error) {
  // The text test also catches a rejection that arrives without a cause. A refused reference gets
  // the same advice, while other failures go on to friendlyAuthError.
  if (contains(error.message, "non-fast-forward") || is(error, GitFault::nonFastForward) ||
      is(error, GitFault::refused)) {
    return "GitHub has newer changes than this computer. Get the latest first, then back up again";
  }
  return friendlyAuthError(error);
}

std::string friendlyCloneError(const std::string& typedAddress, const Error& error,
                               const std::string& webURL) {
  // An unchanged SSH address is one fetchURL could not turn into GitHub's web form. This comes
  // before the causes so that the advice concerns the address rather than the resulting transfer
  // error. A rewritten GitHub address skips this branch.
  if (fetchURL(typedAddress, webURL) == typedAddress &&
      (typedAddress.starts_with("git@") || typedAddress.starts_with("ssh://"))) {
    return "that’s an SSH address, which Oakscribe can’t use. Use the https:// address instead, or "
           "sign in to GitHub and pick the book from your list";
  }
  if (isAuthError(error)) {
    return "couldn’t sign in to that repository. Sign in to GitHub and try again — your sign-in "
           "may have expired";
  }
  if (is(error, GitFault::notFound)) {
    return "couldn’t find that repository. Check the address, and that the GitHub account you "
           "signed in with can open it";
  }
  if (is(error, GitFault::emptyRemote)) {
    return "that repository is empty, so there’s no book in it to open";
  }
  if (isNetworkError(error)) {
    return "couldn’t reach the server. Check your internet connection and that the address is "
           "correct";
  }
  return error.message;
}

}  // namespace oak
