// Compiles a book to one file as the Compile operation does, without its
// save dialog, for scripts/check-formats.sh:
//   compile_sample BOOK FORMAT PRESET OUT
// The book's compile.json gives every other setting.
#include <iostream>

#include "compile/compile_book.h"
#include "compile/compile_settings.h"
#include "core/progress.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: compile_sample BOOK FORMAT PRESET OUT\n";
    return 2;
  }
  oak::compile::CompileSettings settings = oak::compile::readCompileFile(argv[1]);
  settings.format = argv[2];
  settings.preset = argv[3];
  oak::Progress progress;
  const auto outcome = oak::compile::compileBookTo(progress, argv[1], settings, argv[4]);
  if (!outcome) {
    std::cerr << outcome.error().message << "\n";
    return 1;
  }
  std::cout << outcome->path << (outcome->message.empty() ? "" : ": " + outcome->message) << "\n";
  return 0;
}
