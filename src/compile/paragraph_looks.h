#pragma once
// How each paragraph role looks in a word processor's document, for the
// book's preset and paper: the one table DOCX and ODT both write their
// styles from. Lengths are in points.
#include <string>
#include <vector>

#include "compile/compiled_book.h"
#include "compile/paragraph_flow.h"

namespace oak::compile {

enum class Align { Start, Center, End, Justify };

struct ParagraphLook {
  Align align = Align::Start;
  double firstLineIndent = 0;
  double inset = 0;  // on both sides
  double spaceBefore = 0;
  double spaceAfter = 0;
  double lineSpacing = 1;  // 2: double spaced
  bool pageBreakBefore = false;
  bool keepWithNext = false;
  bool rightTab = false;  // a tab stop at the right margin
  double fontSize = 12;
  bool bold = false;
};

struct DocumentLooks {
  double pageWidth = 0;
  double pageHeight = 0;
  double margin = 72;
  std::string family;
  double fontSize = 12;
  bool hyphenate = false;
  double chapterDrop = 0;  // space above a chapter's first line: it starts a third down
};

DocumentLooks documentLooks(const BookInfo& info);

// Every paragraph style a document defines: one per role, one per heading
// level.
struct StyledRole {
  Role role;
  int outlineLevel = 0;
};
std::vector<StyledRole> styledRoles();

// `Heading` covers every outline level below the chapter's.
ParagraphLook paragraphLook(const BookInfo& info, Role role);
ParagraphLook headerLook(const BookInfo& info);

}  // namespace oak::compile
