/*
 * Works out page measures and paragraph formatting from the book's preset and paper. The page
 * geometry and typography are looked up afresh on each call, so nothing is cached and the results
 * follow the info passed in. The drop computed for the whole document is reused for the title,
 * part and chapter looks, which keeps their starting heights in step.
 */
#include "compile/paragraph_looks.h"

#include <algorithm>

#include "compile/preset_style.h"

namespace oak::compile {

namespace {

// A line of the single-spaced contact block, as word processors set a 12 pt
// font.
constexpr double kSingleLine = 1.2;

ParagraphLook centred(const Typography& type, double fontSize) {
  return {.align = Align::Center, .lineSpacing = type.lineSpacing, .fontSize = fontSize};
}

}  // namespace

DocumentLooks documentLooks(const BookInfo& info) {
  const PageGeometry page = pageGeometry(info.paper);
  const Typography type = typography(info);
  DocumentLooks looks{.pageWidth = page.width,
                      .pageHeight = page.height,
                      .margin = page.margin,
                      .family = type.family,
                      .fontSize = type.size,
                      .hyphenate = type.hyphenate};
  // Space before a paragraph counts from the top margin, not the paper's edge, hence the
  // subtraction: a Letter page gives 792 / 3 - 72 = 192 points.
  looks.chapterDrop = looks.pageHeight / 3 - looks.margin;
  return looks;
}

std::vector<StyledRole> styledRoles() {
  std::vector<StyledRole> roles;
  for (Role role : {Role::Body, Role::FirstBody, Role::Contact, Role::Title, Role::Byline,
                    Role::Quote, Role::SceneBreak, Role::End})
    roles.push_back({role});
  // Adds levels 1 to 6 as Part, ChapterTitle and four Headings, so Heading is the one role that
  // appears more than once, told apart by its level.
  for (int level = 1; level <= kDeepestOutlineLevel; ++level) {
    roles.push_back({level == 1   ? Role::Part
                     : level == 2 ? Role::ChapterTitle
                                  : Role::Heading,
                     level});
  }
  return roles;
}

ParagraphLook paragraphLook(const BookInfo& info, Role role) {
  const Typography type = typography(info);
  const double drop = documentLooks(info).chapterDrop;
  const double line = type.lineHeight();
  switch (role) {
    case Role::Contact:
      return {.lineSpacing = 1, .rightTab = true, .fontSize = type.size};
    case Role::Title: {
      ParagraphLook look = centred(type, type.titleSize);
      // A manuscript's contact block stands above the title and uses up part of the drop. Five
      // lines at 12 points take 5 * 12 * 1.2 = 72, leaving 120 of the 192 on Letter paper; a block
      // taller than the drop leaves 0 rather than a negative space.
      const double contact = info.preset == Preset::Manuscript
                                 ? contactLines(info).size() * type.size * kSingleLine
                                 : 0;
      look.spaceBefore = std::max(0.0, drop - contact);
      look.keepWithNext = true;
      return look;
    }
    case Role::Byline:
      return centred(type, type.size);
    case Role::Part:
    case Role::ChapterTitle: {
      ParagraphLook look = centred(type, type.titleSize);
      look.pageBreakBefore = true;
      look.spaceBefore = drop;
      look.spaceAfter = line;
      look.keepWithNext = true;
      return look;
    }
    case Role::Heading:
      return {.spaceBefore = line / 2,
              .lineSpacing = type.lineSpacing,
              .keepWithNext = true,
              .fontSize = type.size,
              .bold = true};
    // These two differ only in the first-line indent, which FirstBody never gets.
    case Role::Body:
    case Role::FirstBody:
      return {.align = type.justify ? Align::Justify : Align::Start,
              .firstLineIndent = role == Role::Body ? type.indent : 0,
              .lineSpacing = type.lineSpacing,
              .fontSize = type.size};
    case Role::Quote:
      return {.align = type.justify ? Align::Justify : Align::Start,
              .inset = type.quoteInset,
              .lineSpacing = type.lineSpacing,
              .fontSize = type.size};
    case Role::SceneBreak:
    case Role::End:
      return centred(type, type.size);
  }
  return {};
}

ParagraphLook headerLook(const BookInfo& info) {
  return {.align = Align::End, .lineSpacing = 1, .fontSize = typography(info).size};
}

}  // namespace oak::compile
