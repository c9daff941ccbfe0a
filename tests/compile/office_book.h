#pragma once
// The small book the DOCX and ODT tests write, and reading their packages
// back with the real tools: zipinfo, unzip and xmllint.
#include <filesystem>
#include <string>
#include <vector>

#include "compile/compiled_book.h"
#include "compile/format_writer.h"

namespace oak::compile::test {

// Italics, bold, a scene break, a part, a heading-less chapter, Greek, CJK
// and Hebrew text, and characters XML forbids in the title and the text.
BookInfo sampleInfo(Preset preset, Paper paper);
std::vector<Chapter> sampleChapters();

// Writes the book through `writer` and fails the test on any error.
void writeBook(FormatWriter& writer, const BookInfo& info, const std::vector<Chapter>& chapters,
               const std::filesystem::path& file);

// A table row of the format tests: the preset and paper, and how the page's
// size reads in the format.
struct PresetCase {
  const char* name;
  Preset preset;
  Paper paper;
  const char* pageSize;
};

std::vector<std::string> entryNames(const std::filesystem::path& file);
std::string entry(const std::filesystem::path& file, const std::string& name);
// xmllint's complaints about every XML entry; "" when all are well-formed.
std::string malformedEntries(const std::filesystem::path& file);

}  // namespace oak::compile::test
