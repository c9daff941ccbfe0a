/*
 * Turns a book into a sequence of paragraphs, each tagged with a role, and hands them one at a
 * time to a callback. Title page, chapters and ending all pass through emit, which adds the text
 * direction and the chapter-opening mark. Flags carried from one call to the next decide which
 * body paragraphs count as first and what the ending writes, so the calls must come in book order.
 */
#include "compile/paragraph_flow.h"

#include <algorithm>
#include <utility>

#include "compile/manuscript_text.h"
#include "compile/text_direction.h"

namespace oak::compile {

std::vector<std::string> contactLines(const BookInfo& info) {
  const Contact& contact = info.contact;
  std::vector<std::string> lines{contact.realName + "\t" + aboutWords(info.words)};
  for (const std::string& line : contact.addressLines)
    if (!line.empty()) lines.push_back(line);
  for (const std::string* line : {&contact.email, &contact.phone})
    if (!line->empty()) lines.push_back(*line);
  return lines;
}

ParagraphFlow::ParagraphFlow(const BookInfo& info, Sink sink)
    : info_(info), sink_(std::move(sink)), indentAfterBreak_(info.preset == Preset::Manuscript) {}

void ParagraphFlow::titlePage() {
  if (info_.preset == Preset::Manuscript) {
    for (std::string& line : contactLines(info_)) emitText(Role::Contact, std::move(line));
  }
  emitText(Role::Title, info_.title);
  if (info_.author.empty()) return;
  emitText(Role::Byline, info_.preset == Preset::Manuscript ? "by " + info_.author : info_.author);
}

void ParagraphFlow::chapter(const Chapter& chapter) {
  hadChapter_ = true;
  if (!chapter.part.empty()) emitText(Role::Part, chapter.part, 1);
  // Set only after the part heading has gone out, because emit gives the mark to the next
  // paragraph and clears it.
  opening_ = chapter.title.empty();
  if (!opening_) emitText(Role::ChapterTitle, chapter.title, 2);
  afterBreak_ = true;
  for (const Block& block : chapter.blocks) {
    switch (block.kind) {
      case BlockKind::Paragraph:
        emit(afterBreak_ && !indentAfterBreak_ ? Role::FirstBody : Role::Body, block.spans);
        afterBreak_ = false;
        break;
      case BlockKind::Heading:
        // A block at level 1 lands on outline level 3, under part and chapter; level 4 reaches 6,
        // and deeper ones stay there.
        emit(Role::Heading, block.spans, std::clamp(block.level + 2, 3, kDeepestOutlineLevel));
        afterBreak_ = true;
        break;
      case BlockKind::SceneBreak:
        emitText(Role::SceneBreak, info_.sceneBreak);
        afterBreak_ = true;
        break;
      case BlockKind::Quote:
        emit(Role::Quote, block.spans);
        afterBreak_ = false;
        break;
    }
  }
}

void ParagraphFlow::end() {
  if (info_.preset == Preset::Manuscript && hadChapter_) {
    emitText(Role::End, "END");
  } else if (!written_) {
    emit(Role::Body, {});
  }
}

void ParagraphFlow::emit(Role role, const std::vector<Span>& spans, int outlineLevel) {
  // The paragraph refers to the caller's spans, and emitText passes a temporary, so a sink must
  // copy whatever it needs after it returns.
  sink_(Paragraph{.role = role,
                  .outlineLevel = outlineLevel,
                  .spans = spans,
                  .rightToLeft = spansDirection(spans) == Direction::RightToLeft,
                  .opensChapter = std::exchange(opening_, false)});
  written_ = true;
}

void ParagraphFlow::emitText(Role role, std::string text, int outlineLevel) {
  emit(role, {Span{.text = std::move(text)}}, outlineLevel);
}

}  // namespace oak::compile
