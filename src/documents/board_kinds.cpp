// Reading the table of board files. It is ours and built in, but it is read
// strictly all the same: a table the interface and the backend read
// differently would be worse than none.
#include "documents/board_kinds.h"

#include "core/json.h"
#include "documents/board_kinds_table.h"

namespace oak {

namespace {

constexpr std::string_view kEntryPattern = "/*.json";

Result<std::string> textMember(const Json& from, const char* key, const std::string& where,
                               bool required) {
  auto member = from.find(key);
  if (member == from.end() && !required) return std::string();
  if (member == from.end() || !member->is_string())
    return fail(where + ": " + key + " is not a text");
  return member->get<std::string>();
}

Result<std::vector<std::string>> textList(const Json& from, const char* key,
                                          const std::string& where) {
  auto member = from.find(key);
  if (member == from.end() || !member->is_array())
    return fail(where + ": " + key + " is not a list");
  std::vector<std::string> texts;
  for (const Json& element : *member) {
    if (!element.is_string()) return fail(where + ": " + key + " holds something not a text");
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

Result<std::vector<ItemList>> readLists(const Json& from, const std::string& where);

Result<ItemList> readList(const Json& from, const std::string& where) {
  if (!from.is_object()) return fail(where + " is not an object");
  ItemList list;
  auto key = textMember(from, "key", where, true);
  if (!key) return fail(key.error());
  list.key = *key;
  std::string here = where + " " + list.key;
  auto id = textMember(from, "id", here, true);
  auto text = textList(from, "text", here);
  auto trash = textMember(from, "trash", here, false);
  if (!id) return fail(id.error());
  if (!text) return fail(text.error());
  if (!trash) return fail(trash.error());
  list.idField = *id;
  list.textFields = *text;
  list.trashKind = *trash;
  if (auto refs = from.find("refs"); refs != from.end()) {
    if (!refs->is_object()) return fail(here + ": refs is not an object");
    for (const auto& [field, target] : refs->items()) {
      if (!target.is_string()) return fail(here + ": refs names no list for " + field);
      list.refs.emplace_back(field, target.get<std::string>());
    }
  }
  if (from.contains("lists")) {
    auto inner = readLists(from, here);
    if (!inner) return fail(inner.error());
    list.lists = std::move(*inner);
  }
  return list;
}

Result<std::vector<ItemList>> readLists(const Json& from, const std::string& where) {
  auto member = from.find("lists");
  if (member == from.end() || !member->is_array()) return fail(where + ": lists is not a list");
  std::vector<ItemList> lists;
  for (const Json& element : *member) {
    auto list = readList(element, where);
    if (!list) return fail(list.error());
    lists.push_back(std::move(*list));
  }
  return lists;
}

Result<BoardKind> readKind(const Json& from) {
  if (!from.is_object()) return fail("a board kind is not an object");
  BoardKind kind;
  auto name = textMember(from, "name", "a board kind", true);
  if (!name) return fail(name.error());
  kind.name = *name;
  auto path = textMember(from, "path", kind.name, true);
  auto document = textMember(from, "document", kind.name, false);
  auto text = textList(from, "text", kind.name);
  auto lists = readLists(from, kind.name);
  if (!path) return fail(path.error());
  if (!document) return fail(document.error());
  if (!text) return fail(text.error());
  if (!lists) return fail(lists.error());
  kind.path = *path;
  kind.documentKind = *document;
  kind.textFields = std::move(*text);
  kind.lists = std::move(*lists);
  return kind;
}

}  // namespace

std::string BoardKind::entryFolder() const {
  if (!path.ends_with(kEntryPattern)) return {};
  return path.substr(0, path.size() - kEntryPattern.size());
}

Result<std::vector<BoardKind>> readBoardKinds(std::string_view text) {
  auto table = parseJSON(text);
  if (!table) return wrap("board kinds: ", table.error());
  if (!table->is_object()) return fail("board kinds: no list of kinds");
  auto kinds = table->find("kinds");
  if (kinds == table->end() || !kinds->is_array()) return fail("board kinds: no list of kinds");
  std::vector<BoardKind> read;
  for (const Json& element : *kinds) {
    auto kind = readKind(element);
    if (!kind) return wrap("board kinds: ", kind.error());
    read.push_back(std::move(*kind));
  }
  return read;
}

const std::vector<BoardKind>& boardKinds() {
  static const std::vector<BoardKind> kinds =
      readBoardKinds(kBoardKindsTable).value_or(std::vector<BoardKind>{});
  return kinds;
}

const BoardKind* boardKindOfDocument(std::string_view documentKind) {
  for (const BoardKind& kind : boardKinds()) {
    if (!kind.documentKind.empty() && kind.documentKind == documentKind) return &kind;
  }
  return nullptr;
}

}  // namespace oak
