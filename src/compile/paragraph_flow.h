#pragma once
// A book as the paragraphs of a word processor's document (DOCX, ODT), in
// the order they are written, each with the role its style comes from.
#include <functional>
#include <string>
#include <vector>

#include "compile/compiled_book.h"

namespace oak::compile {

enum class Role {
  Contact,       // a line of the manuscript's contact block
  Title,         // the book's title on its title page
  Byline,        // the author under it
  Part,          // a part heading, on a page of its own
  ChapterTitle,  // opens its chapter's first page
  Heading,       // a heading inside a chapter
  Body,
  FirstBody,  // a paragraph after a heading or a break, when the preset leaves it unindented
  Quote,
  SceneBreak,
  End,  // "END" after a manuscript's last chapter
};

// Part 1, chapter 2, the headings inside a chapter 3 and deeper.
constexpr int kDeepestOutlineLevel = 6;

struct Paragraph {
  Role role = Role::Body;
  int outlineLevel = 0;  // headings only
  const std::vector<Span>& spans;
  bool rightToLeft = false;
  // The first paragraph of a chapter without a title: it starts the
  // chapter's page as a title would.
  bool opensChapter = false;
};

// The manuscript's contact block, one line each; the first ends in a tab and
// the word count, which a tab stop at the right margin sets apart.
std::vector<std::string> contactLines(const BookInfo& info);

class ParagraphFlow {
 public:
  using Sink = std::function<void(const Paragraph&)>;
  // `info` must outlive the flow.
  ParagraphFlow(const BookInfo& info, Sink sink);

  void titlePage();
  void chapter(const Chapter& chapter);
  // "END" after a manuscript's chapters; an empty paragraph in a document
  // that has none, which a word processor needs.
  void end();

 private:
  void emit(Role role, const std::vector<Span>& spans, int outlineLevel = 0);
  void emitText(Role role, std::string text, int outlineLevel = 0);

  const BookInfo& info_;
  Sink sink_;
  bool indentAfterBreak_ = true;
  bool written_ = false;
  bool afterBreak_ = true;
  bool opening_ = false;
  bool hadChapter_ = false;
};

}  // namespace oak::compile
