#pragma once
// The XHTML pages and the stylesheets of an EPUB. Every page is a whole
// XHTML5 document in the book's language that links "style.css" beside it.
#include <string>
#include <string_view>
#include <vector>

#include "compile/compiled_book.h"

namespace oak::compile::epub {

// `language` as a well-formed BCP 47 tag: a POSIX locale name ("pt_BR.UTF-8")
// is mended, anything else unreadable becomes "und".
std::string languageTag(std::string_view language);

// Whether `text` has anything to show once the characters XML forbids are
// dropped: a label that shows nothing would leave an empty link or title.
bool showsText(std::string_view text);

// Whether the language of `languageTag` is written right to left.
bool writtenRightToLeft(const std::string& languageTag);

// A line of the table of contents; a part's chapters follow it.
struct TocEntry {
  std::string label;
  std::string href;
  bool isPart = false;
};

std::string titlePage(const BookInfo& info);
std::string partPage(const BookInfo& info, std::string_view part);
// `label` names a chapter without a title of its own ("Chapter 3").
std::string chapterPage(const BookInfo& info, const Chapter& chapter, std::string_view label);
// The navigation document; `toc` is never empty.
std::string navPage(const BookInfo& info, const std::vector<TocEntry>& toc);
std::string stylesheet(const BookInfo& info);

}  // namespace oak::compile::epub
