// Change writes: the edit is checked against the stamp and applied to the
// bytes kept from the last write, under the documents lock, then written
// whole and atomically like any other save.
#include "documents/document_change.h"

#include <cstring>

#include "documents/doc_files.h"
#include "documents/kept_writes.h"
#include "documents/text_form.h"
#include "store/book_lock.h"

namespace oak {

namespace {

Result<BookPath> documentFile(const std::string& path, const std::string& kind,
                              const std::string& filename) {
  if (kind != "chapter" && kind != "scene") return fail("unknown document kind: " + quote(kind));
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  return docDir(path, kind) / *name;
}

// Like writeChapter and writeScene, but through the kept writes, whose lock
// comes before the documents lock.
Result<std::string> writeStamped(const std::string& path, const std::string& kind,
                                 const std::string& filename, const std::string& content) {
  auto file = documentFile(path, kind, filename);
  if (!file) return fail(file.error());
  auto kept = keptWrites().hold();
  std::shared_lock writing(bookLocks(file->root).documents);
  // The scenes' folder is made by their first write.
  if (kind == "scene") {
    if (auto made = makeBookFolders(file->parent()); !made) return fail(made.error());
  }
  return kept.write(*file, content);
}

constexpr std::size_t kNotOnText = std::string::npos;

bool isAscii8(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080) == 0;
}

// The byte `units` UTF-16 units after `at` in UTF-8 text, or kNotOnText when
// that is past the end or between the halves of a surrogate pair.
std::size_t advanceUnits(std::string_view text, std::size_t at, std::int64_t units) {
  while (units > 0 && at < text.size()) {
    // Prose is mostly ASCII, one unit a byte: eight bytes at a time.
    if (units >= 8 && text.size() - at >= 8 && isAscii8(text.data() + at)) {
      at += 8;
      units -= 8;
      continue;
    }
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    units -= length == 4 ? 2 : 1;
    at += length;
  }
  if (units != 0 || at > text.size()) return kNotOnText;
  return at;
}

}  // namespace

Result<std::string> writeChapterStamped(const std::string& path, const std::string& filename,
                                        const std::string& content) {
  return writeStamped(path, "chapter", filename, content);
}

Result<std::string> writeSceneStamped(const std::string& path, const std::string& filename,
                                      const std::string& content) {
  return writeStamped(path, "scene", filename, content);
}

Result<std::string> writeDocumentChange(const std::string& path, const std::string& kind,
                                        const std::string& filename, const std::string& stamp,
                                        std::int64_t from, std::int64_t to,
                                        const std::string& insert) {
  auto file = documentFile(path, kind, filename);
  if (!file) return fail(file.error());
  auto kept = keptWrites().hold();
  // Held from the check to the rename, so a replace across the book never
  // falls between them.
  std::shared_lock writing(bookLocks(file->root).documents);
  const std::string* text = kept.find(*file, stamp);
  if (!text || from < 0 || to < from) return std::string(kChangeRefused);
  std::size_t start = advanceUnits(*text, 0, from);
  std::size_t end = start == kNotOnText ? kNotOnText : advanceUnits(*text, start, to - from);
  if (end == kNotOnText) return std::string(kChangeRefused);
  if (text->size() - (end - start) + insert.size() > kMaxFileBytes) {
    return fail(quote(file->full().string()) + " would be larger than 64 MiB");
  }
  std::string changed;
  changed.reserve(text->size() - (end - start) + insert.size());
  changed.append(*text, 0, start).append(insert).append(*text, end);
  return kept.write(*file, std::move(changed));
}

}  // namespace oak
