#include "documents/doc_files.h"

#include <mutex>
#include <shared_mutex>

#include "documents/text_form.h"
#include "store/book_lock.h"

namespace oak {

BookPath docDir(const fs::path& project, std::string_view kind) {
  BookPath book = bookRoot(project);
  if (kind == "scene") return book / "manuscript" / "scenes";
  if (kind == "character") return book / "characters";
  if (kind == "codex") return book / "worldbuilding" / "codex";
  return book / "manuscript";
}

std::pair<std::string, std::string> splitExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

bool isDocumentName(const std::string& name) {
  std::string ext = lowerASCII(splitExtension(name).second);
  return ext == ".md" || ext == ".txt";
}

namespace {

// Only the body counts: a title that is not recognised stays in the body.
ChapterInfo describe(const std::string& filename, std::string_view text) {
  SplitDocumentView doc = splitDocView(text, formatOfFile(filename));
  std::string title = doc.title.empty() ? splitExtension(filename).first : std::string(doc.title);
  return {filename, std::move(title), countWords(doc.body)};
}

}  // namespace

Result<std::vector<ChapterInfo>> listDocs(const BookPath& folder) {
  auto names = bookFileNames(folder);
  if (!names) return fail(names.error());
  std::vector<ChapterInfo> docs;
  for (const std::string& name : *names) {
    if (!isDocumentName(name)) continue;
    auto text = readBookFile(folder / name);
    if (!text) return fail(text.error());
    docs.push_back(describe(name, *text));
  }
  return docs;
}

Result<std::string> readNamed(const BookPath& folder, const std::string& filename) {
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  return readBookFile(folder / *name);
}

Status writeNamed(const BookPath& folder, const std::string& filename, std::string_view content,
                  FolderRule rule) {
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  std::shared_lock writing(bookLocks(folder.root).documents);
  if (rule == FolderRule::create) {
    if (auto made = makeBookFolders(folder); !made) return made;
  }
  return writeBookFile(folder / *name, content);
}

Status moveFile(const BookPath& source, const BookPath& destination) {
  std::shared_lock moving(bookLocks(source.root).documents);
  return moveBookFile(source, destination);
}

Result<std::string> availableName(const BookPath& folder, const std::string& wanted) {
  auto [stem, ext] = splitExtension(wanted);
  for (int n = 0;; ++n) {
    std::string candidate = n == 0   ? wanted
                            : n == 1 ? stem + "-restored" + ext
                                     : stem + "-restored-" + std::to_string(n) + ext;
    auto taken = existsInBook(folder / candidate);
    if (!taken) return fail(taken.error());
    if (!*taken) return candidate;
  }
}

Result<std::string> DocumentMoves::moveToFreeName(const BookPath& source, const BookPath& folder,
                                                  const std::string& wanted) {
  std::lock_guard lock(mu_);
  auto name = availableName(folder, wanted);
  if (!name) return fail(name.error());
  if (auto moved = moveFile(source, folder / *name); !moved) return fail(moved.error());
  return *name;
}

}  // namespace oak
