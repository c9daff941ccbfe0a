#pragma once
// The board files of a book, as the table shared with the interface
// describes them (frontend/src/model/kinds/board-kinds.json, built in): where
// each file lives, its item lists with their id fields, the fields that name
// items of another list, the text fields, and the trash kinds of its items.
// Merging, searching and renewing ids of board files read it from here.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace oak {

struct ItemList {
  std::string key;
  std::string idField;
  std::vector<std::string> textFields;
  std::string trashKind;  // "" when its items do not go to the trash one by one
  // A field holding the ids of items of another list of the file, and that list's key.
  std::vector<std::pair<std::string, std::string>> refs;
  std::vector<ItemList> lists;
};

struct BoardKind {
  std::string name;
  std::string path;          // relative to the book; "folder/*.json" for one file per entry
  std::string documentKind;  // the kind a whole file goes to the trash as; "" for none
  std::vector<std::string> textFields;
  std::vector<ItemList> lists;

  // "folder" of a path "folder/*.json"; "" for a kind kept in one file.
  std::string entryFolder() const;
};

// A table in the shared form; anything else is refused with the place it was found.
Result<std::vector<BoardKind>> readBoardKinds(std::string_view text);

// The built-in table, read once. Its test keeps it readable.
const std::vector<BoardKind>& boardKinds();

// The kind whose whole files go to the trash as `documentKind`, or null.
const BoardKind* boardKindOfDocument(std::string_view documentKind);

}  // namespace oak
