#pragma once
// The records of the search index: one plain-text record per findable item
// of the book, made from its files as read. Lenient like the interface's
// readers of the same files: a damaged or hostile file gives empty content,
// never an error, and a board file is read only up to the item cap.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace oak {

struct SearchField {
  std::string label;
  std::string text;
  bool operator==(const SearchField&) const = default;
};

struct SearchRecord {
  std::string section;
  std::string focusTarget;
  std::string kind;
  std::string title;
  std::vector<SearchField> fields;  // only fields whose text is not blank
  bool operator==(const SearchRecord&) const = default;
};

// A chapter's or scene's file: `kind` is "chapter" or "scene", `format` the
// book's manuscript format. The text is taken over, not copied: a chapter
// may be tens of megabytes.
struct DocumentFile {
  std::string kind;
  std::string filename;
  std::string text;
};
SearchRecord documentRecord(DocumentFile file, std::string_view format);

// What the manuscript list shows as the document's title (the file's own
// title line by its extension's format, else the name without extension);
// outline cards of documents take it.
std::string listedTitle(const std::string& filename, std::string_view text);

// A document's file name to its listed title.
using ListedTitles = std::map<std::string, std::string, std::less<>>;

// outline.json, read once; its records depend on the listed titles too.
struct OutlineCard {
  std::string id;
  std::string kind;  // "point", "scene" or "chapter"
  std::string title, note, tagLabel, file;
};
struct PlotArc {
  std::string label, note;
  std::string firstMember;  // "" without members
};
struct OutlineBoard {
  std::string name;
  std::vector<OutlineCard> cards;
  std::vector<PlotArc> arcs;
};
std::vector<OutlineBoard> readOutlines(std::string_view text);
std::vector<SearchRecord> outlineRecords(const std::vector<OutlineBoard>& outlines,
                                         const ListedTitles& titles);

SearchRecord characterRecord(const std::string& filename, std::string_view text);
SearchRecord codexRecord(const std::string& filename, std::string_view text);
std::vector<SearchRecord> atlasRecords(std::string_view text);
std::vector<SearchRecord> noteRecords(std::string_view text);

// A note's title: its first line that is not blank, trimmed, cut to 60
// characters as the interface counts them; "Empty note" when there is none.
std::string noteTitle(std::string_view text);

}  // namespace oak
