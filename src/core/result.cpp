#include "core/result.h"

#include <cstdio>

namespace oak {

Error systemError(const std::string& op, const std::string& path, std::error_code code) {
  return Error{op + " " + path + ": " + code.message(), code};
}

Error systemError(const std::string& op, const std::string& path, int errnoValue) {
  return systemError(op, path, std::error_code(errnoValue, std::generic_category()));
}

bool isNotFound(const Error& error) { return error.cause == std::errc::no_such_file_or_directory; }

bool isPermissionDenied(const Error& error) {
  return error.cause == std::errc::permission_denied ||
         error.cause == std::errc::operation_not_permitted;
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace oak
