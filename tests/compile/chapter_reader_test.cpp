/*
 * Checks how chapter text becomes blocks of styled spans: single lines through readMarkdownLine,
 * bodies through readBody, and chapters with their title through readChapterText. Blocks are
 * compared as short texts made by shown, so the tables stay readable and a failure prints the
 * whole block. The cases hold to one rule, that a line is read without regard to its neighbours.
 * The last test guards the running time on very long lines.
 */
#include "compile/chapter_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oak::compile {
namespace {

// A block written short: kind letter, heading level, then each span as
// "text" with "/" around italic and "*" around bold runs, spans joined by
// "|". "P:plain|/it/|*bold*", "H2:Title", "B" (a scene break), "Q:quoted".
std::string shown(const Block& block) {
  std::string out;
  switch (block.kind) {
    case BlockKind::Paragraph:
      out = "P";
      break;
    case BlockKind::Heading:
      out = "H" + std::to_string(block.level);
      break;
    case BlockKind::SceneBreak:
      // A break has neither level nor text to show, so it returns before the colon is added.
      return "B";
    case BlockKind::Quote:
      out = "Q";
      break;
  }
  out += ":";
  for (std::size_t i = 0; i < block.spans.size(); ++i) {
    const Span& span = block.spans[i];
    if (i > 0) out += "|";
    std::string mark = std::string(span.bold ? "*" : "") + (span.italic ? "/" : "");
    out += mark + span.text + std::string(mark.rbegin(), mark.rend());
  }
  return out;
}

std::vector<std::string> shownBody(std::string_view body, std::string_view format) {
  std::vector<std::string> out;
  for (const Block& block : readBody(body, format)) out.push_back(shown(block));
  return out;
}

TEST(ChapterReader, ReadsEachMarkdownLineByItself) {
  struct Case {
    const char* line;
    const char* block;  // "" when the line gives none
  };
  // Near misses stand beside the hits: " * * * " is a break but "- - -" is prose, six hashes make
  // a heading but seven do not, and ">" without a space is no quote. A heading loses its closing
  // hashes, while the space before a styled run stays in the span ahead of it, as in "Deeper
  // |/one/".
  const Case cases[] = {
      {"Plain prose.", "P:Plain prose."},
      {"   ", ""},
      {"  Indented prose  ", "P:Indented prose"},
      // Scene breaks, settled before md4c would read a heading or a rule.
      {"***", "B"},
      {" * * * ", "B"},
      {"---", "B"},
      {"#", "B"},
      {"- - -", "P:- - -"},
      {"****", "P:****"},
      {"___", "P:___"},
      // Headings and quotes.
      {"# Title", "H1:Title"},
      {"### Deeper *one* ###", "H3:Deeper |/one/"},
      {"###### Six", "H6:Six"},
      {"####### Seven", "P:####### Seven"},
      {"#hashtag", "P:#hashtag"},
      {"# # Inner", "H1:# Inner"},
      {"> Said *she*.", "Q:Said |/she/|."},
      {"> > nested", "Q:> nested"},
      {">no space", "P:>no space"},
      // Inline spans.
      {"An *italic* and _another_ word", "P:An |/italic/| and |/another/| word"},
      {"A **bold** and ***both***", "P:A |*bold*| and |*/both/*"},
      {"*Whole line*", "P:/Whole line/"},
      {"**Whole bold**", "P:*Whole bold*"},
      {"snake_case_name stays", "P:snake_case_name stays"},
      {"2 * 3 * 4 and a lone *", "P:2 * 3 * 4 and a lone *"},
      {"*unclosed and **also", "P:*unclosed and **also"},
      {"\\*not italic\\*", "P:*not italic*"},
      {"<b>raw</b> & <i>html</i>", "P:<b>raw</b> & <i>html</i>"},
      {"&amp; stays as typed", "P:&amp; stays as typed"},
      {"A [link](http://x.org) shows its text", "P:A link shows its text"},
      {"`code` is text", "P:code is text"},
      // What md4c would make a block of is the line's text.
      {"- a list marker", "P:- a list marker"},
      {"+ another", "P:+ another"},
      {"* starred", "P:* starred"},
      {"1. First", "P:1. First"},
      {"12) Twelfth", "P:12) Twelfth"},
      {"1984 was a year.", "P:1984 was a year."},
      {"```", "P:```"},
      {"~~~ fence", "P:~~~ fence"},
      {"[ref]: http://x.org", "P:[ref]: http://x.org"},
      {"=== underline", "P:=== underline"},
      {"\tTabbed", "P:Tabbed"},
      // Non-Latin and right-to-left text passes through.
      {"漢字の*強調*", "P:漢字の|/強調/"},
      {"שלום *עולם*", "P:שלום |/עולם/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new block for each line, so nothing left from an earlier case can pass for a result.
    Block block;
    const bool read = readMarkdownLine(c.line, block);
    // When the reader returns false the block is not looked at; "" stands for no block.
    EXPECT_EQ(read ? shown(block) : "", c.block);
  }
}

TEST(ChapterReader, EveryLineIsAParagraph) {
  struct Case {
    const char* name;
    const char* body;
    const char* format;
    std::vector<std::string> blocks;
  };
  // The literal with control characters is cut after \x01 because a hex escape takes in every hex
  // digit that follows: in one piece, "\x01b" would be the single character 0x1B. In the invalid
  // UTF-8 case each stray byte becomes one U+FFFD, so the space between the two survives.
  const Case cases[] = {
      {"lines, blank ones skipped",
       "One.\n\n\nTwo *b*.\r\nThree\n",
       "md",
       {"P:One.", "P:Two |/b/|.", "P:Three"}},
      {"text under a line is no setext heading",
       "Text\n---\nMore\n===",
       "md",
       {"P:Text", "B", "P:More", "P:==="}},
      {"a list is lines of text", "- one\n- two", "md", {"P:- one", "P:- two"}},
      {"plain text has no Markdown",
       "# Not a heading\n*plain*\n***\n",
       "txt",
       {"P:# Not a heading", "P:*plain*", "P:***"}},
      {"control characters dropped, tab kept",
       "a\x01"
       "b\x7f\tc\x1b",
       "md",
       {"P:ab\tc"}},
      {"invalid UTF-8 replaced", "caf\xE9 \xFF", "txt", {"P:caf\uFFFD \uFFFD"}},
      {"characters XML forbids dropped", "a\uFFFEb\uFFFF", "md", {"P:ab"}},
      {"an empty body", "", "md", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownBody(c.body, c.format), c.blocks);
  }
}

TEST(ChapterReader, TakesTheTitleByTheBooksFormat) {
  struct Case {
    const char* text;
    const char* format;
    const char* title;
    std::vector<std::string> blocks;
  };
  // In Markdown a first line that is a heading gives the title, with its inline marks left as
  // typed; otherwise the title is empty and the line stays in the body. In plain text the first
  // line is the title without any mark.
  const Case cases[] = {
      {"# The *Title*\n\nBody.", "md", "The *Title*", {"P:Body."}},
      {"No title here\nBody.", "md", "", {"P:No title here", "P:Body."}},
      {"Title line\n\nBody.", "txt", "Title line", {"P:Body."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Chapter chapter = readChapterText(c.text, c.format);
    EXPECT_EQ(chapter.title, c.title);
    std::vector<std::string> blocks;
    for (const Block& block : chapter.blocks) blocks.push_back(shown(block));
    EXPECT_EQ(blocks, c.blocks);
  }
}

// A huge paragraph stays one, with its spans; emphasis delimiters that never
// close must not make the reading quadratic (the test would not finish).
TEST(ChapterReader, AMegabyteLineIsOneParagraph) {
  // The piece is 8 characters long with two delimiters that can only open, so the line holds
  // 262,144 of them and no match for any.
  std::string unclosed;
  while (unclosed.size() < (1 << 20)) unclosed += "a *b _c ";
  std::string styled;
  while (styled.size() < (1 << 20)) styled += "word *it* **bo** ";
  for (const std::string& line : {unclosed, styled}) {
    std::vector<Block> blocks = readBody(line, "md");
    // An assertion that stops the test, since blocks[0] is read below.
    ASSERT_EQ(blocks.size(), 1u);
    std::size_t length = 0;
    for (const Span& span : blocks[0].spans) length += span.text.size();
    // Marks are not part of a span's text. Each 17-character piece of styled keeps 11, about two
    // thirds, so a result under half would mean that prose was lost.
    EXPECT_GT(length, line.size() / 2);
  }
}

}  // namespace
}  // namespace oak::compile
