/*
 * Matches a query against a book's indexed records and turns the best of them into hits.
 * searchBook does all its matching inside the callback given to BookIndexes, since records may be
 * used only while their book is held. searchRecords folds the records, collects one Found for each
 * that matches, sorts only as many as will be shown, and builds snippets for those alone.
 * Collation keys are made when a comparison first needs one and stay on the record for later
 * queries.
 */
#include "search/book_search.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "search/search_json.h"

namespace oak {

namespace {

// The position in this list is the rank, so reordering it reorders the hits.
constexpr std::array<std::string_view, 5> kSectionOrder = {"manuscript", "outline", "characters",
                                                           "worldbuilding", "noteboard"};

// A section not in the list gets 5, the list's length, and so ranks after all the known ones;
// "manuscript" gets 0.
int sectionOrder(std::string_view section) {
  auto found = std::find(kSectionOrder.begin(), kSectionOrder.end(), section);
  return static_cast<int>(found - kSectionOrder.begin());
}

// The lower-cased title's sort key in the user's locale: byte order of the
// keys is the collation's order. A collator is not safe to share between
// threads, so its use takes turns.
std::string collationKeyOf(const std::string& title) {
  static std::mutex mu;
  // Made once, from the default locale at the first call. A failure is remembered as null, so all
  // keys of a run are made the same way and stay comparable.
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(
        icu::Collator::createInstance(icu::Locale::getDefault(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  icu::UnicodeString lowered = icu::UnicodeString::fromUTF8(title);
  lowered.toLower();
  // Without a collator the lower-cased UTF-8 bytes serve as the key, which orders titles by code
  // point.
  if (!collator) {
    std::string bytes;
    return lowered.toUTF8String(bytes);
  }
  std::lock_guard lock(mu);
  // The first call, with no buffer, only returns the size needed; the second fills the key. Both
  // run under the one lock.
  std::string key(static_cast<std::size_t>(collator->getSortKey(lowered, nullptr, 0)), '\0');
  collator->getSortKey(lowered, reinterpret_cast<std::uint8_t*>(key.data()),
                       static_cast<std::int32_t>(key.size()));
  return key;
}

// Sorting compares a record many times, so the key is made once and kept on it. The reference
// points into the record and lasts only as long as it does.
const std::string& collationKey(IndexedRecord& record) {
  std::optional<std::string>& key = record.collationKey();
  if (!key) key = collationKeyOf(record.record().title);
  return *key;
}

// A record with a match: where the first one is, and how it ranks.
struct Found {
  IndexedRecord* record = nullptr;
  std::size_t index = 0;  // in index order
  int titleRank = 1;      // 0 when the title holds the query
  int sectionOrder = 0;
  std::size_t field = 0;
  TextSpan first;
  std::size_t count = 0;
};

// Fields alone decide whether a record is found; the title only affects its rank. For fields with
// 0, 2 and 3 matches, the result points at field 1 and counts 5.
std::optional<Found> matchRecord(IndexedRecord& indexed, std::size_t index, const Needle& needle,
                                 const MatchOptions& options) {
  const SearchRecord& record = indexed.record();
  const FoldedRecord& folded = indexed.folded(options);
  Found found;
  found.record = &indexed;
  found.index = index;
  for (std::size_t at = 0; at < record.fields.size(); ++at) {
    const std::string& text = record.fields[at].text;
    // The folded fields stand in the same order as the record's own, so one index serves both.
    const std::size_t count = countAll(text, folded.fields[at], needle);
    if (count == 0) continue;
    // The total is still 0 only until the first field with a match, so later fields add to the
    // count but don't move the snippet. front() is sound because this field's count is not 0.
    if (found.count == 0) {
      found.field = at;
      found.first = findAll(text, folded.fields[at], needle, 1).front();
    }
    found.count += count;
  }
  if (found.count == 0) return std::nullopt;
  found.titleRank = findAll(record.title, folded.title, needle, 1).empty() ? 1 : 0;
  found.sectionOrder = sectionOrder(record.section);
  return found;
}

// The index comes last and differs between records, so no two are equal and the order is the same
// each time, though partial_sort is not stable. Keys are made only for records that tie on title
// rank and section.
bool ranksBefore(const Found& a, const Found& b) {
  if (a.titleRank != b.titleRank) return a.titleRank < b.titleRank;
  if (a.sectionOrder != b.sectionOrder) return a.sectionOrder < b.sectionOrder;
  if (int order = collationKey(*a.record).compare(collationKey(*b.record)); order != 0) {
    return order < 0;
  }
  return a.index < b.index;
}

// Section "characters", target "mara" and label "Notes" give the id "characters:mara:Notes".
SearchHit hitOf(const Found& found) {
  const SearchRecord& record = found.record->record();
  const SearchField& field = record.fields[found.field];
  return {record.section + ":" + record.focusTarget + ":" + field.label,
          record.section,
          record.focusTarget,
          record.kind,
          record.title,
          field.label,
          makeSnippet(field.text, found.first),
          found.count};
}

}  // namespace

SearchResults searchRecords(const std::vector<IndexedRecord*>& records, const std::string& query,
                            const MatchOptions& options) {
  SearchResults results;
  const Needle needle = Needle::make(query, options);
  if (needle.empty()) return results;
  // Done for all records up front, so that matchRecord finds each fold ready instead of making
  // them one by one.
  foldRecords(records, options);
  std::vector<Found> found;
  for (std::size_t index = 0; index < records.size(); ++index) {
    if (auto match = matchRecord(*records[index], index, needle, options)) {
      results.matches += match->count;
      found.push_back(*match);
    }
  }
  results.records = found.size();
  // With 200 records found, this points just past the 80th. Those after it are left in no set
  // order, and nothing reads them again; the totals still count them.
  const auto shown = found.begin() + static_cast<std::ptrdiff_t>(std::min(found.size(), kMaxHits));
  std::partial_sort(found.begin(), shown, found.end(), ranksBefore);
  for (auto at = found.begin(); at != shown; ++at) results.hits.push_back(hitOf(*at));
  return results;
}

// The callback does nothing because the walk itself brings the index up to date, and `use` returns
// the counts.
Result<IndexCounts> indexBook(const std::string& path) {
  return BookIndexes::instance().use(path, BookIndexes::Freshness::walk,
                                     [](std::vector<IndexedRecord*>&) {});
}

Result<SearchResults> searchBook(const std::string& path, const std::string& query,
                                 const MatchOptions& options) {
  SearchResults results;
  // The hits are built while the book is held and carry their own strings, so they can be returned
  // after it is let go.
  auto used = BookIndexes::instance().use(path, BookIndexes::Freshness::writesHeard,
                                          [&](std::vector<IndexedRecord*>& records) {
                                            results = searchRecords(records, query, options);
                                          });
  if (!used) return fail(used.error());
  return results;
}

void to_json(Json& j, const SearchHit& v) {
  j = Json{{"id", v.id},           {"section", v.section}, {"focusTarget", v.focusTarget},
           {"kind", v.kind},       {"title", v.title},     {"field", v.field},
           {"snippet", v.snippet}, {"count", v.count}};
}

void to_json(Json& j, const SearchResults& v) {
  j = Json{{"hits", v.hits}, {"records", v.records}, {"matches", v.matches}};
}

// The type is declared with the index, but its conversion sits here; it has to be in oak for the
// Json library to find it.
void to_json(Json& j, const IndexCounts& v) {
  j = Json{{"records", v.records}, {"files", v.files}};
}

}  // namespace oak
