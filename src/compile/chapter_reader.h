#pragma once
// A chapter's text as the compile's writers receive it. The editor writes
// one paragraph per line, so the body is read line by line: each line's
// kind (scene break, heading, quote, paragraph) is settled before any
// Markdown, and md4c reads only the line's inline spans.
#include <string>
#include <string_view>
#include <vector>

#include "compile/compiled_book.h"

namespace oak::compile {

// Valid UTF-8 (anything else becomes U+FFFD) without control characters
// other than tab and line feed, nor the two characters no XML file may hold.
std::string cleanText(std::string_view text);

// One line of a Markdown book; a blank line gives no block (false).
bool readMarkdownLine(std::string_view line, Block& block);
// The body of a book of `format` "md" or "txt": a plain-text book has
// paragraphs only.
std::vector<Block> readBody(std::string_view body, std::string_view format);
// A chapter file's text: its title by the book's format, then its body.
Chapter readChapterText(std::string_view text, std::string_view format);

}  // namespace oak::compile
