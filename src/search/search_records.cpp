/*
 * Turns the text of a book's files into search records. Board files pass through boardObject, and
 * the small readers below treat a null object, a missing key and a value of the wrong type alike,
 * as absent, so the record builders need no error path. Manuscript files are split into title and
 * body instead. Outlines take two steps, readOutlines and then outlineRecords, so that the parsed
 * boards can be combined with the listed titles separately. Blank fields are dropped by
 * searchFields as each record is built.
 */
#include "search/search_records.h"

#include <optional>
#include <utility>

#include "core/json.h"
#include "core/text.h"
#include "documents/board_item_cap.h"
#include "documents/doc_files.h"
#include "documents/text_form.h"

namespace oak {

namespace {

constexpr std::size_t kNoteTitleUnits = 60;

// Without trimming a whole chapter: the first byte that is not ASCII white
// space decides, unless it may begin wider white space.
bool isBlank(std::string_view text) {
  const std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string_view::npos) return true;
  return (static_cast<unsigned char>(text[at]) & 0x80) != 0 && trimSpace(text.substr(at)).empty();
}

// Fields whose text is blank are left out.
std::vector<SearchField> searchFields(std::vector<SearchField> fields) {
  // The order of the remaining fields is kept. A record whose fields are all blank still exists,
  // with an empty list, and can be shown by its title.
  std::erase_if(fields, [](const SearchField& field) { return isBlank(field.text); });
  return fields;
}

// The file's top-level object, read up to the item cap; null when the text
// holds no JSON object.
Json boardObject(std::string_view text) {
  std::optional<std::string> capped = prefixWithinCap(text, boardItemCap);
  // The view points into `capped`, which therefore has to live until parsing is done. Without a
  // shortened copy the text itself is parsed.
  auto parsed = parseJSON(capped ? std::string_view(*capped) : text);
  if (!parsed || !parsed->is_object()) return nullptr;
  return std::move(*parsed);
}

// The pointer leads into `from` and is valid only while that object lives unchanged. A key that
// holds null gives a pointer to a null value, so callers check the type as well.
const Json* member(const Json& from, const char* key) {
  if (!from.is_object()) return nullptr;
  auto found = from.find(key);
  return found == from.end() ? nullptr : &*found;
}

std::optional<std::string> optionalString(const Json& from, const char* key) {
  const Json* value = member(from, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string readString(const Json& from, const char* key) {
  return optionalString(from, key).value_or("");
}

std::string readNonEmptyString(const Json& from, const char* key, std::string fallback) {
  std::string value = readString(from, key);
  // Only an empty string takes the fallback; a name made of spaces is kept, unlike in trimmedOr.
  return value.empty() ? fallback : value;
}

bool isArray(const Json& from, const char* key) {
  const Json* value = member(from, key);
  return value && value->is_array();
}

// The elements of an array field, each read by `read`; an element that is no
// object or that `read` gives nothing for is dropped.
template <class T, class Read>
std::vector<T> objects(const Json& from, const char* key, Read read) {
  std::vector<T> items;
  if (!isArray(from, key)) return items;
  for (const Json& element : *member(from, key)) {
    if (!element.is_object()) continue;
    if (std::optional<T> item = read(element)) items.push_back(std::move(*item));
  }
  return items;
}

// Items are dropped without an id, as the interface drops them.
bool hasId(const Json& item) { return optionalString(item, "id").has_value(); }

// "characters/ada.json" shows as "ada" when the sheet names nothing.
std::string withoutJsonExtension(const std::string& filename) {
  constexpr std::string_view extension = ".json";
  // The comparison is case-sensitive, so "ada.JSON" keeps its ending.
  return filename.ends_with(extension) ? filename.substr(0, filename.size() - extension.size())
                                       : filename;
}

std::string trimmedOr(std::string_view text, const std::string& fallback) {
  std::string_view trimmed = trimSpace(text);
  return trimmed.empty() ? fallback : std::string(trimmed);
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator,
                   bool skipEmpty) {
  std::string out;
  bool first = true;
  for (const std::string& text : texts) {
    if (skipEmpty && text.empty()) continue;
    // The flag, not an empty `out`, tells whether a text came before, since that text may have
    // been empty. From "", "Rome" and "Oslo" this gives "Rome, Oslo" when empty texts are skipped
    // and ", Rome, Oslo" when they are not.
    if (!first) out += separator;
    out += text;
    first = false;
  }
  return out;
}

// As many whole characters as fit in `units` UTF-16 code units: the
// interface measures a title that way.
std::string_view firstUtf16Units(std::string_view text, std::size_t units) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character of four UTF-8 bytes is a surrogate pair in UTF-16 and takes two units. After 59
    // ASCII letters of a limit of 60, one unit is left, so such a character is left out whole
    // rather than cut in half.
    const std::size_t width = bytes == 4 ? 2 : 1;
    if (width > units) break;
    units -= width;
    // A character cut short at the end of the text would otherwise carry `at` past the end.
    at = std::min(text.size(), at + bytes);
  }
  return text.substr(0, at);
}

std::optional<OutlineCard> readCard(const Json& from) {
  if (!hasId(from)) return std::nullopt;
  std::string kind = readString(from, "kind");
  // Any other kind, a missing one included, becomes a point. cardRecord depends on this: its
  // lookup with kinds.at would throw for an unknown kind.
  if (kind != "scene" && kind != "chapter") kind = "point";
  return OutlineCard{readString(from, "id"),       std::move(kind),
                     readString(from, "title"),    readString(from, "note"),
                     readString(from, "tagLabel"), readString(from, "file")};
}

std::optional<PlotArc> readArc(const Json& from) {
  if (!hasId(from)) return std::nullopt;
  PlotArc arc{readString(from, "label"), readString(from, "note"), ""};
  if (const Json* members = member(from, "members"); members && members->is_array()) {
    for (const Json& id : *members) {
      // Entries that are not strings are passed over: members 3, "c1" and "c2" give "c1".
      if (id.is_string()) {
        arc.firstMember = id.get<std::string>();
        break;
      }
    }
  }
  return arc;
}

OutlineBoard readSpine(const Json& from, std::string name) {
  return {std::move(name), objects<OutlineCard>(from, "nodes", readCard),
          objects<PlotArc>(from, "groups", readArc)};
}

SearchRecord cardRecord(const OutlineCard& card, const ListedTitles& titles,
                        const std::string& prefix) {
  static const std::map<std::string, std::string, std::less<>> kinds = {
      {"point", "Story point"}, {"scene", "Scene"}, {"chapter", "Chapter"}};
  const bool point = card.kind == "point";
  std::string title;
  if (!point) {
    // The listed title wins over the one stored in the card. A file that is not listed, or is
    // listed with an empty title, falls back to the card's title and then to "Untitled".
    if (auto listed = titles.find(card.file); listed != titles.end()) title = listed->second;
  }
  if (title.empty()) title = card.title.empty() ? "Untitled" : card.title;
  std::vector<SearchField> fields;
  // Only a point has its title searched through the card; the titles of documents are indexed by
  // documentRecord.
  if (point) fields.push_back({"title", card.title});
  fields.push_back({"note", card.note});
  fields.push_back({"tag", card.tagLabel});
  return {"outline", card.id, prefix + kinds.at(card.kind), std::move(title),
          searchFields(std::move(fields))};
}

SearchRecord arcRecord(const PlotArc& arc, const std::string& prefix) {
  // An arc is focused through its first member, so an arc without members has an empty target.
  return {"outline", arc.firstMember, prefix + "Plot arc",
          arc.label.empty() ? "Untitled arc" : arc.label,
          searchFields({{"label", arc.label}, {"note", arc.note}})};
}

std::optional<std::string> labelOf(const Json& item) {
  if (!hasId(item)) return std::nullopt;
  // A missing label gives an empty string, not nothing, so the item still counts in atlasRecords
  // while mapRecord leaves it out of the joined names.
  return readString(item, "label");
}

SearchRecord mapRecord(const Json& map, std::size_t index) {
  // The index counts from zero, so the first unnamed map is "Map 1". The made-up name goes into
  // the name field too and can be found by a search.
  std::string name = readNonEmptyString(map, "name", "Map " + std::to_string(index + 1));
  std::string places = joined(objects<std::string>(map, "pins", labelOf), ", ", true);
  std::string territories = joined(objects<std::string>(map, "regions", labelOf), ", ", true);
  return {"worldbuilding", "atlas", "Map", name,
          searchFields({{"name", name}, {"places", places}, {"territories", territories}})};
}

}  // namespace

std::string listedTitle(const std::string& filename, std::string_view text) {
  std::string_view title = splitDocView(text, formatOfFile(filename)).title;
  return title.empty() ? splitExtension(filename).first : std::string(title);
}

SearchRecord documentRecord(DocumentFile file, std::string_view format) {
  // The listed title follows the format of the file's extension, while the split below follows the
  // format passed in. It has to be read before the text is changed.
  std::string listed = listedTitle(file.filename, file.text);
  SplitDocumentView split = splitDocView(file.text, format);
  std::string title(split.title);
  // The offset is taken while the views still point into the unchanged text. An empty body may not
  // point into it at all, so it counts as starting at the end, and the erase below then leaves
  // nothing.
  const std::size_t bodyAt = split.body.empty()
                                 ? file.text.size()
                                 : static_cast<std::size_t>(split.body.data() - file.text.data());
  std::string shown = title.empty() ? std::move(listed) : title;
  // Moved, never copied: an initializer list would copy the body.
  std::vector<SearchField> fields(2);
  fields[0] = {"title", std::move(title)};
  // Erasing the front keeps the body in the same buffer, which then moves into the field.
  // Everything from bodyAt to the end is kept: with a body at byte 7 of 11, the last 4 bytes
  // remain.
  fields[1] = {"text", std::move(file.text.erase(0, bodyAt))};
  return {"manuscript", file.kind + ":" + file.filename,
          file.kind == "chapter" ? "Chapter" : "Scene", std::move(shown),
          searchFields(std::move(fields))};
}

std::vector<OutlineBoard> readOutlines(std::string_view text) {
  const Json file = boardObject(text);
  if (const Json* listed = member(file, "outlines");
      listed && listed->is_array() && !listed->empty()) {
    std::vector<OutlineBoard> outlines;
    for (std::size_t i = 0; i < listed->size(); ++i) {
      const Json& outline = (*listed)[i];
      // An entry that is no object still becomes an empty outline, so the numbering follows the
      // place in the file: an unnamed second entry is "Outline 2" whatever the first one holds.
      outlines.push_back(readSpine(
          outline, readNonEmptyString(outline, "name", "Outline " + std::to_string(i + 1))));
    }
    return outlines;
  }
  // The older form: one outline's cards and arcs at the top level.
  if (isArray(file, "nodes") || isArray(file, "groups")) return {readSpine(file, "Main Plot")};
  // Even an unreadable file gives one empty outline, so the result is never empty.
  return {OutlineBoard{"Main Plot", {}, {}}};
}

std::vector<SearchRecord> outlineRecords(const std::vector<OutlineBoard>& outlines,
                                         const ListedTitles& titles) {
  std::vector<SearchRecord> records;
  for (const OutlineBoard& outline : outlines) {
    // The outline's name is shown only where there are several to tell apart: "Outline 2 · Scene"
    // as against plain "Scene".
    const std::string prefix = outlines.size() > 1 ? outline.name + " · " : "";
    for (const OutlineCard& card : outline.cards)
      records.push_back(cardRecord(card, titles, prefix));
    for (const PlotArc& arc : outline.arcs) records.push_back(arcRecord(arc, prefix));
  }
  return records;
}

SearchRecord characterRecord(const std::string& filename, std::string_view text) {
  const Json sheet = boardObject(text);
  std::string name = readString(sheet, "name");
  std::vector<SearchField> fields = {{"name", name},
                                     {"pronunciation", readString(sheet, "pronunciation")},
                                     {"role", readString(sheet, "role")},
                                     {"bio", readString(sheet, "bio")}};
  // The loop holds the returned list itself, so its elements can be moved from. A blank label
  // becomes "attribute", and the value is kept untrimmed.
  for (SearchField& attribute : objects<SearchField>(sheet, "attrs", [](const Json& attr) {
         return hasId(attr)
                    ? std::optional<SearchField>({trimmedOr(readString(attr, "label"), "attribute"),
                                                  readString(attr, "value")})
                    : std::nullopt;
       })) {
    fields.push_back(std::move(attribute));
  }
  std::vector<std::string> beats = objects<std::string>(sheet, "arc", [](const Json& beat) {
    return hasId(beat) ? std::optional<std::string>(readString(beat, "text")) : std::nullopt;
  });
  // Empty beats keep their place between the separators here, unlike the unlabelled pins and
  // regions of a map.
  fields.push_back({"arc", joined(beats, " · ", false)});
  return {"characters", filename, "Character", trimmedOr(name, withoutJsonExtension(filename)),
          searchFields(std::move(fields))};
}

SearchRecord codexRecord(const std::string& filename, std::string_view text) {
  const Json entry = boardObject(text);
  std::string title = readString(entry, "title");
  // Built before the title is moved into its field below; the field keeps the title untrimmed.
  std::string shown = trimmedOr(title, withoutJsonExtension(filename));
  return {"worldbuilding", "codex:" + filename, "Codex", std::move(shown),
          searchFields({{"title", std::move(title)},
                        {"pronunciation", readString(entry, "pronunciation")},
                        {"category", readString(entry, "category")},
                        {"text", readString(entry, "body")}})};
}

std::vector<SearchRecord> atlasRecords(std::string_view text) {
  const Json atlas = boardObject(text);
  std::vector<SearchRecord> records;
  if (const Json* maps = member(atlas, "maps"); maps && maps->is_array()) {
    // An array of maps settles the matter even when it is empty: no records come out and the top
    // level is not looked at, whereas readOutlines goes on to the older form.
    for (std::size_t i = 0; i < maps->size(); ++i) records.push_back(mapRecord((*maps)[i], i));
    return records;
  }
  // The older form: one map at the top level, kept when it holds anything.
  const bool used = !readString(atlas, "mapImage").empty() ||
                    !objects<std::string>(atlas, "pins", labelOf).empty() ||
                    !objects<std::string>(atlas, "regions", labelOf).empty();
  // A map image or any pin or region with an id is enough, labelled or not. A name alone is not,
  // so an atlas with nothing else gives no record.
  if (used) records.push_back(mapRecord(atlas, 0));
  return records;
}

std::vector<SearchRecord> noteRecords(std::string_view text) {
  const Json board = boardObject(text);
  return objects<SearchRecord>(board, "notes", [](const Json& note) -> std::optional<SearchRecord> {
    if (!hasId(note)) return std::nullopt;
    std::string body = readString(note, "text");
    // Braced initializers run from left to right, so the title is made from the body before the
    // body is moved into its field.
    return SearchRecord{"noteboard", readString(note, "id"), "Note", noteTitle(body),
                        searchFields({{"text", std::move(body)}})};
  });
}

std::string noteTitle(std::string_view text) {
  // Empty text gets one pass, and a last line without a newline sets `start` to one past the size,
  // which ends the loop. In "\n  \nHello" the lines start at 0, 1 and 4, and the third gives the
  // title.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimSpace(text.substr(start, end - start));
    if (!line.empty()) return std::string(firstUtf16Units(line, kNoteTitleUnits));
    start = end + 1;
  }
  return "Empty note";
}

}  // namespace oak
