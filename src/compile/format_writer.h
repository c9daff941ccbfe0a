#pragma once
// One output format. The compile hands a writer the book's information, then
// each chapter in order, then asks it to finish; the writer writes only to
// the file it was given (a temporary file beside the target, which the
// compile renames into place on success and removes otherwise), so a
// cancelled or failed compile leaves nothing half-written.
#include <filesystem>
#include <memory>
#include <string>

#include "compile/compiled_book.h"
#include "core/result.h"

namespace oak::compile {

class FormatWriter {
 public:
  virtual ~FormatWriter() = default;
  virtual Status begin(const BookInfo& info, const std::filesystem::path& out) = 0;
  // A chapter may be dropped by the writer once this returns.
  virtual Status chapter(const Chapter& chapter) = 0;
  virtual Status finish() = 0;
};

// "docx", "odt", "epub", "pdf"; null for any other name.
std::unique_ptr<FormatWriter> makeWriter(const std::string& format);

// Each format's own maker, defined beside its writer.
std::unique_ptr<FormatWriter> makeDocxWriter();
std::unique_ptr<FormatWriter> makeOdtWriter();
std::unique_ptr<FormatWriter> makeEpubWriter();
std::unique_ptr<FormatWriter> makePdfWriter();

}  // namespace oak::compile
