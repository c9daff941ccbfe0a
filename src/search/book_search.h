#pragma once
// Searching a whole book: the index brought up to date, every record matched
// against the query, and the hits ranked (a title holding the query first,
// then by section, then by title in the locale's collation), counted and
// cut to the first 80.
#include <cstddef>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/result.h"
#include "search/book_index.h"
#include "search/text_match.h"

namespace oak {

inline constexpr std::size_t kMaxHits = 80;

struct SearchHit {
  std::string id;  // section, focus target and field, joined with ":"
  std::string section;
  std::string focusTarget;
  std::string kind;
  std::string title;
  std::string field;  // the label of the field holding the first match
  Snippet snippet;
  std::size_t count = 0;  // matches in the whole record
};

struct SearchResults {
  std::vector<SearchHit> hits;  // the first kMaxHits
  std::size_t records = 0;      // records with a match
  std::size_t matches = 0;      // every match
};

// The records' hits for the query; each record's folds are made on first use.
SearchResults searchRecords(const std::vector<IndexedRecord*>& records, const std::string& query,
                            const MatchOptions& options);

// The operations: IndexBook walks the book's files (reading only those that
// changed); SearchBook takes the index as the writes heard of since left it,
// building it first when there is none.
Result<IndexCounts> indexBook(const std::string& path);
Result<SearchResults> searchBook(const std::string& path, const std::string& query,
                                 const MatchOptions& options);

void to_json(Json& j, const SearchHit& v);
void to_json(Json& j, const SearchResults& v);
void to_json(Json& j, const IndexCounts& v);

}  // namespace oak
