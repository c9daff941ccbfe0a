#include "store/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace oak {

namespace {

std::string randomDecimal() {
  thread_local std::mt19937_64 rng(std::random_device{}());
  return std::to_string(rng() % 10'000'000'000ULL);
}

struct TempFile {
  int fd = -1;
  fs::path path;
};

Result<TempFile> createTempBeside(const fs::path& target) {
  fs::path folder = target.parent_path();
  for (;;) {
    fs::path candidate = folder / (".tmp-" + randomDecimal());
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile{fd, candidate};
    if (errno != EEXIST) return fail(systemError("open", candidate.string(), errno));
  }
}

Status writeAll(int fd, std::string_view data, const fs::path& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("write", path.string(), errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

Status writeFileAtomic(const fs::path& path, std::string_view data) {
  auto temp = createTempBeside(path);
  if (!temp) return fail(temp.error());
  auto discard = [&](Error error) -> Status {
    ::unlink(temp->path.c_str());
    return fail(std::move(error));
  };
  if (auto written = writeAll(temp->fd, data, temp->path); !written) {
    ::close(temp->fd);
    return discard(written.error());
  }
  if (::fsync(temp->fd) != 0) {
    int err = errno;
    ::close(temp->fd);
    return discard(systemError("sync", temp->path.string(), err));
  }
  if (::close(temp->fd) != 0) return discard(systemError("close", temp->path.string(), errno));
  if (::rename(temp->path.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp->path.c_str());
    return fail(systemError("rename", temp->path.string() + " " + path.string(), err));
  }
  return {};
}

std::string encodeJSON(const Json& value) {
  std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  replaceAll(text, "<", "\\u003c");
  replaceAll(text, ">", "\\u003e");
  replaceAll(text, "&", "\\u0026");
  replaceAll(text, "\xE2\x80\xA8", "\\u2028");
  replaceAll(text, "\xE2\x80\xA9", "\\u2029");
  text += '\n';
  return text;
}

Status writeJSON(const fs::path& path, const Json& value) {
  return writeFileAtomic(path, encodeJSON(value));
}

Result<Json> parseJSON(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string_view what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, …"
    if (auto tag = what.find("] "); what.starts_with("[json.") && tag != what.npos) {
      what.remove_prefix(tag + 2);
    }
    return fail(std::string(what));
  }
}

Result<std::string> readFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(systemError("open", path.string(), errno));
  std::string out;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return fail(systemError("read", path.string(), err));
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

Status makeFolders(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return fail(systemError("mkdir", path.string(), ec));
  return {};
}

fs::path cleanPath(const fs::path& path) {
  fs::path clean = path.lexically_normal();
  if (clean.filename().empty() && clean.has_relative_path()) clean = clean.parent_path();
  return clean;
}

Result<bool> existsAt(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  return fail(systemError("lstat", path.string(), errno));
}

std::string nowStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

namespace {

// Lower-casing maps two letters outside ASCII onto a-z: U+0130 (capital I
// with dot above) to "i" and U+212A (Kelvin sign) to "k". Every other
// non-ASCII character stays outside a-z. Answers the letter and its length.
std::pair<char, std::size_t> asciiLetterAt(std::string_view text, std::size_t at) {
  char c = text[at];
  if (c >= 'A' && c <= 'Z') return {static_cast<char>(c - 'A' + 'a'), 1};
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return {c, 1};
  if (text.substr(at, 2) == "\xC4\xB0") return {'i', 2};
  if (text.substr(at, 3) == "\xE2\x84\xAA") return {'k', 3};
  return {0, 1};
}

}  // namespace

std::string slugify(std::string_view text) {
  std::string out;
  bool pendingHyphen = false;
  for (std::size_t at = 0; at < text.size();) {
    auto [letter, length] = asciiLetterAt(text, at);
    at += length;
    if (letter == 0) {
      pendingHyphen = true;
      continue;
    }
    if (pendingHyphen && !out.empty()) out += '-';
    pendingHyphen = false;
    out += letter;
  }
  return out.empty() ? "untitled-project" : out;
}

}  // namespace oak
