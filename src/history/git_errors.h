#pragma once
// Failures of clone, push and pull, told apart so the writer gets a message
// about what to do rather than the library's text.
#include <string>
#include <system_error>

#include "core/result.h"

namespace oak {

enum class GitFault {
  auth = 1,        // the remote wants a login or refused the one given
  network,         // connection, name look-up, secure channel, time limit
  nonFastForward,  // the remote branch has commits this one lacks
  refused,         // the remote refused to update a reference
  notFound,        // no such repository
  emptyRemote,     // the repository has no commits
};

const std::error_category& gitFaultCategory();
std::error_code make_error_code(GitFault fault);
Error gitFault(GitFault fault, std::string message);

// The library's last failure on this thread, with its return code.
Error classifyGitError(int code);

bool isAuthError(const Error& error);
bool isNetworkError(const Error& error);

std::string friendlyAuthError(const Error& error);
std::string friendlyPushError(const Error& error);
// `webURL` is GitHub's web address of the build (for fetchURL).
std::string friendlyCloneError(const std::string& typedAddress, const Error& error,
                               const std::string& webURL);

}  // namespace oak

template <>
struct std::is_error_code_enum<oak::GitFault> : std::true_type {};
