#pragma once
// Results as values: every backend operation answers a value or an Error,
// never an exception across the service surface.
#include <expected>
#include <string>
#include <system_error>

namespace oak {

struct Error {
  std::string message;
  // The operating system's error behind this one, kept through wrapping so
  // callers can tell "not found" or "permission denied" apart at any depth.
  std::error_code cause;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message), {}});
}

inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

// "%w": the new message ends with the cause's message, and keeps its code.
inline std::unexpected<Error> wrap(const std::string& prefix, const Error& cause) {
  return std::unexpected(Error{prefix + cause.message, cause.cause});
}

// A platform error in the form "<op> <path>: <reason>".
Error systemError(const std::string& op, const std::string& path, int errnoValue);
Error systemError(const std::string& op, const std::string& path, std::error_code code);

bool isNotFound(const Error& error);
bool isPermissionDenied(const Error& error);

// "%q": double quotes with backslash escapes for quotes, backslashes and
// control characters.
std::string quote(std::string_view text);

}  // namespace oak
