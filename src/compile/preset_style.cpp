/*
 * Supplies page sizes and type measures as plain values; a manuscript keeps the struct's defaults
 * except for the family, while other presets replace them.
 */
#include "compile/preset_style.h"

namespace oak::compile {

PageGeometry pageGeometry(Paper paper) {
  if (paper == Paper::Letter) return {.width = 612, .height = 792};
  return {.width = 595.276, .height = 841.89};
}

Typography typography(const BookInfo& info) {
  Typography type;
  if (info.preset == Preset::Manuscript) {
    type.family = "Courier Prime";
  } else {
    type.family = "Liberation Serif";
    type.size = 11;
    type.lineSpacing = 1.35;
    type.indent = 16.5;
    type.justify = true;
    type.hyphenate = true;
    type.indentAfterBreak = false;
    type.titleSize = 18;
    type.quoteInset = 22;
  }
  // Comes last so that it overrides either preset's family, leaving sizes alone.
  if (!info.font.empty()) type.family = info.font;
  return type;
}

}  // namespace oak::compile
