#include <map>

#include "compile/format_writer.h"

namespace oak::compile {

std::unique_ptr<FormatWriter> makeWriter(const std::string& format) {
  using Maker = std::unique_ptr<FormatWriter> (*)();
  // Each format's writer adds its line when it exists.
  static const std::map<std::string, Maker, std::less<>> makers{
      {"docx", makeDocxWriter},
      {"epub", makeEpubWriter},
      {"odt", makeOdtWriter},
      {"pdf", makePdfWriter},
  };
  auto maker = makers.find(format);
  return maker == makers.end() ? nullptr : maker->second();
}

}  // namespace oak::compile
