#pragma once
// Where each kind of document lives, listing documents with titles and word
// counts, moving files, and finding a free name.
#include <mutex>
#include <string>
#include <vector>

#include "core/records.h"
#include "store/book_files.h"

namespace oak {

// "chapter", "scene", "character", "codex"; any other kind: the manuscript.
BookPath docDir(const fs::path& project, std::string_view kind);

// A chapter's or scene's file name: ".md" or ".txt" in any letter case.
bool isDocumentName(const std::string& name);

// The .md/.txt files of a folder (any letter case), sorted by name;
// a missing folder lists as empty.
Result<std::vector<ChapterInfo>> listDocs(const BookPath& folder);

// A file named by the writer inside a folder: the name passes safeName
// before anything is touched.
Result<std::string> readNamed(const BookPath& folder, const std::string& filename);
enum class FolderRule { mustExist, create };
Status writeNamed(const BookPath& folder, const std::string& filename, std::string_view content,
                  FolderRule rule);

// Rename, or copy then remove when a rename is impossible; the source is
// never removed before the copy is complete.
Status moveFile(const BookPath& source, const BookPath& destination);

// The wanted name when free, else stem-restored.ext, stem-restored-2.ext, …
// Fails when the folder cannot be looked into.
Result<std::string> availableName(const BookPath& folder, const std::string& wanted);

// Choosing a free name and moving into it are two steps: moves into the
// document folders (a promotion, a restore from the trash) take turns here
// so two of them never pick the same name.
class DocumentMoves {
 public:
  // Moves the file into the folder under availableName's choice for
  // `wanted`, and answers that name.
  Result<std::string> moveToFreeName(const BookPath& source, const BookPath& folder,
                                     const std::string& wanted);

 private:
  std::mutex mu_;
};

// The name without its extension (from the last "."), and the extension.
std::pair<std::string, std::string> splitExtension(const std::string& name);

}  // namespace oak
