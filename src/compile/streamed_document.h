#pragma once
// What the DOCX and ODT writers share: the package, and the body written
// paragraph by paragraph into a temporary file, a chapter at a time, so a
// long book is never held in memory whole.
#include <filesystem>
#include <optional>
#include <string>

#include "compile/format_writer.h"
#include "compile/paragraph_flow.h"
#include "compile/xml_writer.h"
#include "compile/zip_package.h"

namespace oak::compile {

class StreamedDocument : public FormatWriter {
 public:
  Status begin(const BookInfo& info, const std::filesystem::path& out) final;
  Status chapter(const Chapter& chapter) final;

 protected:
  // The body's opening, before its first paragraph.
  virtual void writeHead() {}
  virtual void write(const Paragraph& paragraph) = 0;
  // The body's closing, after its last paragraph.
  virtual void writeTail() {}
  // Ends the flow and writes all that is still buffered.
  Status endBody();

  BookInfo info_;
  std::optional<ZipPackage> package_;
  std::optional<SpoolFile> body_;
  std::string buffer_;
  XmlWriter xml_{buffer_};

 private:
  Status flush();
  std::optional<ParagraphFlow> flow_;
};

}  // namespace oak::compile
