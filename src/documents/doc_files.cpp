#include "documents/doc_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "documents/text_form.h"

namespace oak {

fs::path docDir(const fs::path& project, std::string_view kind) {
  if (kind == "scene") return project / "manuscript" / "scenes";
  if (kind == "character") return project / "characters";
  if (kind == "codex") return project / "worldbuilding" / "codex";
  return project / "manuscript";
}

std::pair<std::string, std::string> splitExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

namespace {

bool isDocumentName(const std::string& name) {
  std::string ext = lowerASCII(splitExtension(name).second);
  return ext == ".md" || ext == ".txt";
}

// Only the body counts: a title that is not recognised stays in the body.
ChapterInfo describe(const std::string& filename, std::string_view text) {
  SplitDocumentView doc = splitDocView(text, formatOfFile(filename));
  std::string title = doc.title.empty() ? splitExtension(filename).first : std::string(doc.title);
  return {filename, std::move(title), countWords(doc.body)};
}

}  // namespace

Result<std::vector<std::string>> fileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator entry(folder, ec);
  if (ec == std::errc::no_such_file_or_directory) return names;
  for (; !ec && entry != fs::directory_iterator(); entry.increment(ec)) {
    std::error_code typeError;  // an entry gone meanwhile: its read will tell
    if (!entry->is_directory(typeError)) names.push_back(entry->path().filename().string());
  }
  if (ec) return fail(systemError("open", folder.string(), ec));
  std::sort(names.begin(), names.end());
  return names;
}

Result<std::vector<ChapterInfo>> listDocs(const fs::path& folder) {
  auto names = fileNames(folder);
  if (!names) return fail(names.error());
  std::vector<ChapterInfo> docs;
  for (const std::string& name : *names) {
    if (!isDocumentName(name)) continue;
    auto text = readFile(folder / name);
    if (!text) return fail(text.error());
    docs.push_back(describe(name, *text));
  }
  return docs;
}

Result<std::string> readNamed(const fs::path& folder, const std::string& filename) {
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  return readFile(folder / *name);
}

Status writeNamed(const fs::path& folder, const std::string& filename, std::string_view content,
                  FolderRule rule) {
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  if (rule == FolderRule::create) {
    if (auto made = makeFolders(folder); !made) return made;
  }
  return writeFileAtomic(folder / *name, content);
}

namespace {

Status copyThenRemove(const fs::path& source, const fs::path& destination) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(systemError("open", source.string(), errno));
  int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return fail(systemError("open", destination.string(), err));
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    Error problem;
    if (n < 0) problem = systemError("read", source.string(), errno);
    for (ssize_t done = 0; n > 0 && done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        problem = systemError("write", destination.string(), errno);
        break;
      }
      done += w;
    }
    if (!problem.message.empty()) {
      ::close(in);
      ::close(out);
      ::unlink(destination.c_str());
      return fail(problem);
    }
  }
  ::close(in);
  bool closed = ::fsync(out) == 0;
  int err = errno;
  if (::close(out) != 0 && closed) {
    err = errno;
    closed = false;
  }
  if (!closed) return fail(systemError("close", destination.string(), err));
  if (::unlink(source.c_str()) != 0) return fail(systemError("remove", source.string(), errno));
  return {};
}

}  // namespace

Status moveFile(const fs::path& source, const fs::path& destination) {
  if (::rename(source.c_str(), destination.c_str()) == 0) return {};
  return copyThenRemove(source, destination);
}

Result<std::string> availableName(const fs::path& folder, const std::string& wanted) {
  auto [stem, ext] = splitExtension(wanted);
  for (int n = 0;; ++n) {
    std::string candidate = n == 0   ? wanted
                            : n == 1 ? stem + "-restored" + ext
                                     : stem + "-restored-" + std::to_string(n) + ext;
    auto taken = existsAt(folder / candidate);
    if (!taken) return fail(taken.error());
    if (!*taken) return candidate;
  }
}

Result<std::string> DocumentMoves::moveToFreeName(const fs::path& source, const fs::path& folder,
                                                  const std::string& wanted) {
  std::lock_guard lock(mu_);
  auto name = availableName(folder, wanted);
  if (!name) return fail(name.error());
  if (auto moved = moveFile(source, folder / *name); !moved) return fail(moved.error());
  return *name;
}

}  // namespace oak
