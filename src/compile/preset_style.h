#pragma once
// The measures of a page and of its text, in points, for each preset: the
// one table every paged format (PDF, DOCX, ODT) takes them from.
#include <string>

#include "compile/compiled_book.h"

namespace oak::compile {

struct PageGeometry {
  double width = 0;
  double height = 0;
  double margin = 72;  // one inch on every side

  double textWidth() const { return width - 2 * margin; }
  double textBottom() const { return height - margin; }
  // Chapter openings and title blocks start this far down the page.
  double thirdDown() const { return height / 3; }
};

PageGeometry pageGeometry(Paper paper);

struct Typography {
  std::string family;
  double size = 12;        // body text
  double lineSpacing = 2;  // in lines: 2 is double spaced
  double indent = 36;      // first line of a paragraph
  bool justify = false;
  bool hyphenate = false;
  bool indentAfterBreak = true;  // false: no indent after a heading or a break
  double titleSize = 12;         // book title, part and chapter headings
  double quoteInset = 36;        // block quotes, each side

  // Every body line takes exactly this much height.
  double lineHeight() const { return size * lineSpacing; }
};

// The preset's measures with `info.font` as the family (the preset's own
// family when it is empty).
Typography typography(const BookInfo& info);

}  // namespace oak::compile
