// Change writes: the edit is checked against the stamp and the text under the
// documents lock, then written whole and atomically like any other save.
#include "documents/document_change.h"

#include <mutex>

#include "documents/content_stamp.h"
#include "documents/doc_files.h"
#include "documents/manuscript.h"
#include "documents/text_form.h"
#include "store/book_lock.h"

namespace oak {

namespace {

Result<std::string> stampOf(const Status& written, std::string_view content) {
  if (!written) return fail(written.error());
  return contentStamp(content);
}

constexpr std::size_t kNotOnText = std::string::npos;

// The byte `units` UTF-16 units after `at` in UTF-8 text, or kNotOnText when
// that is past the end or between the halves of a surrogate pair.
std::size_t advanceUnits(std::string_view text, std::size_t at, std::int64_t units) {
  while (units > 0 && at < text.size()) {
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
  return stampOf(writeChapter(path, filename, content), content);
}

Result<std::string> writeSceneStamped(const std::string& path, const std::string& filename,
                                      const std::string& content) {
  return stampOf(writeScene(path, filename, content), content);
}

Result<std::string> writeDocumentChange(const std::string& path, const std::string& kind,
                                        const std::string& filename, const std::string& stamp,
                                        std::int64_t from, std::int64_t to,
                                        const std::string& insert) {
  if (kind != "chapter" && kind != "scene") return fail("unknown document kind: " + quote(kind));
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  BookPath file = docDir(path, kind) / *name;
  // Held from the read to the rename, so a replace across the book never
  // falls between the check and the write.
  std::shared_lock writing(bookLocks(file.root).documents);
  auto text = readBookFile(file);
  if (!text) return fail(text.error());
  if (contentStamp(*text) != stamp || from < 0 || to < from) return std::string(kChangeRefused);
  std::size_t start = advanceUnits(*text, 0, from);
  std::size_t end = start == kNotOnText ? kNotOnText : advanceUnits(*text, start, to - from);
  if (end == kNotOnText) return std::string(kChangeRefused);
  if (text->size() - (end - start) + insert.size() > kMaxFileBytes) {
    return fail(quote(file.full().string()) + " would be larger than 64 MiB");
  }
  std::string changed;
  changed.reserve(text->size() - (end - start) + insert.size());
  changed.append(*text, 0, start).append(insert).append(*text, end);
  return stampOf(writeBookFile(file, changed), changed);
}

}  // namespace oak
