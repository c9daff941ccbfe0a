#pragma once
// A book as the compile writers receive it: the chapters in manuscript
// order, each read line by line into blocks of styled text. Every format
// writes from this and from nothing else.
#include <cstdint>
#include <string>
#include <vector>

namespace oak::compile {

// A run of text with one formatting. `text` is valid UTF-8 with no control
// characters except tab; it may hold anything else, "<", "&" and "]]>" among
// it, so every writer escapes it for its own format.
struct Span {
  std::string text;
  bool italic = false;
  bool bold = false;
};

enum class BlockKind {
  Paragraph,   // a line of prose
  Heading,     // a "#"-marked line inside a chapter; `level` 1 to 6
  SceneBreak,  // a line of only "***", "* * *", "---" or "#"; no spans
  Quote,       // a "> " line: an indented block
};

struct Block {
  BlockKind kind = BlockKind::Paragraph;
  int level = 0;  // headings only
  std::vector<Span> spans;
};

struct Chapter {
  int index = 0;      // 0-based, in manuscript order
  std::string part;   // the part heading that opens before this chapter, or ""
  std::string title;  // the chapter's title; "" for a chapter without one
  std::vector<Block> blocks;
};

enum class Preset { Manuscript, Book };
enum class Paper { Letter, A4 };

// Personal: kept in the application's own settings, never in the book.
struct Contact {
  std::string realName;
  std::vector<std::string> addressLines;
  std::string email;
  std::string phone;
};

// Everything a writer needs besides the chapters, settled before the first
// chapter is written (defaults applied, font resolved).
struct BookInfo {
  std::string title;       // from project.json
  std::string author;      // from project.json; may be ""
  std::string language;    // BCP 47, e.g. "en-US"
  std::string identifier;  // stable, e.g. "urn:uuid:…"
  Preset preset = Preset::Manuscript;
  Paper paper = Paper::A4;
  bool titlePage = true;
  std::string sceneBreak = "#";  // what a scene break is drawn as
  std::string font;              // family name, installed (or the fallback)
  std::string surname;           // running header
  std::string shortTitle;        // running header
  Contact contact;               // manuscript title page
  std::int64_t words = 0;        // the whole book's, as the editor counts them
  int chapterCount = 0;
};

}  // namespace oak::compile
