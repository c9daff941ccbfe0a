#pragma once
// The search index of a book, kept in memory for the few books searched
// last: each file's records, made once per version of the file, with what
// queries make of them (folded texts, collation keys) made on first use.
// It learns of the program's own writes as they happen, and of any other
// change on a walk comparing each file's identity (inode, size, time).
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "search/search_records.h"
#include "search/text_match.h"
#include "store/files.h"

namespace oak {

// A record's title and fields folded for one set of options.
struct FoldedRecord {
  FoldedText title;
  std::vector<FoldedText> fields;
};

// A record of the index and what queries made of it so far. Used only while
// its book is held (IndexedBook), so it needs no lock of its own.
class IndexedRecord {
 public:
  explicit IndexedRecord(SearchRecord record) : record_(std::move(record)) {}
  const SearchRecord& record() const { return record_; }
  // Folded on first use; whole words do not change the folding, so those
  // options share it.
  const FoldedRecord& folded(const MatchOptions& options);
  bool isFolded(const MatchOptions& options) const;
  // Kept for the one who sorts by title.
  std::optional<std::string>& collationKey() { return collationKey_; }

 private:
  SearchRecord record_;
  std::array<std::unique_ptr<FoldedRecord>, 4> folds_;
  std::optional<std::string> collationKey_;
};

// Folds each record not yet folded for `options`, on a few threads: the
// first query after a book is opened folds all of it.
void foldRecords(const std::vector<IndexedRecord*>& records, const MatchOptions& options);

struct IndexCounts {
  std::size_t records = 0;
  std::size_t files = 0;
};

// Every index of the process. Safe to use from several threads at once:
// each book is held by one caller at a time.
class BookIndexes {
 public:
  static BookIndexes& instance();

  // The records of `path`'s book in index order, for `use` to read while the
  // book is held. `walk`: compare every file with the index first (else only
  // the files written since are looked at, and a book never indexed is
  // walked anyway).
  enum class Freshness { writesHeard, walk };
  Result<IndexCounts> use(const std::string& path, Freshness freshness,
                          const std::function<void(std::vector<IndexedRecord*>&)>& use);

  // A file the program wrote, moved or removed, by its full path.
  void heard(const fs::path& changed);

  static constexpr std::size_t kBooksKept = 3;

  class Book;

 private:
  BookIndexes();
  std::shared_ptr<Book> book(const fs::path& root);

  std::mutex mu_;
  std::vector<std::shared_ptr<Book>> books_;  // the most recently used first
};

}  // namespace oak
