#include "search/book_index.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "documents/board_kinds.h"
#include "documents/doc_files.h"
#include "documents/manuscript_order.h"
#include "store/book_files.h"
#include "store/file_changes.h"
#include "store/file_identity.h"
#include "store/project.h"

namespace oak {

namespace {

// What each kind of file gives. A damaged or unreadable file reads as empty.
enum class Source { chapter, scene, outline, character, codex, atlas, noteboard };

// Where the files of one source live in a book, in index order.
struct Location {
  Source source;
  fs::path folder;   // relative to the book
  std::string file;  // the one file in the folder; "" for a folder of entries
};

bool isDocument(Source source) { return source == Source::chapter || source == Source::scene; }

bool takes(const Location& at, const std::string& name) {
  if (!at.file.empty()) return name == at.file;
  return isDocument(at.source) ? isDocumentName(name) : name.ends_with(".json");
}

// The manuscript, then the board kinds in the order of the shared table.
const std::vector<Location>& locations() {
  static const std::vector<Location> all = [] {
    const std::map<std::string, Source, std::less<>> searched = {{"outline", Source::outline},
                                                                 {"character", Source::character},
                                                                 {"codex", Source::codex},
                                                                 {"atlas", Source::atlas},
                                                                 {"noteboard", Source::noteboard}};
    std::vector<Location> out = {{Source::chapter, docDir({}, "chapter").rel, ""},
                                 {Source::scene, docDir({}, "scene").rel, ""}};
    for (const BoardKind& kind : boardKinds()) {
      auto source = searched.find(kind.name);
      if (source == searched.end()) continue;
      const std::string folder = kind.entryFolder();
      if (!folder.empty()) {
        out.push_back({source->second, folder, ""});
      } else {
        out.push_back({source->second, fs::path(kind.path).parent_path(),
                       fs::path(kind.path).filename().string()});
      }
    }
    return out;
  }();
  return all;
}

const std::string kMetaName = "project.json";

std::string bookFormat(const fs::path& root) {
  auto meta = readProjectMeta(root);
  // The reader has already made any format but "txt" into "md".
  return meta ? meta->manuscriptFormat : "md";
}

}  // namespace

namespace {

std::size_t foldSlot(const MatchOptions& options) {
  return (options.matchCase ? 1 : 0) + (options.matchAccents ? 2 : 0);
}

// Below this much text one thread folds sooner than several start.
constexpr std::size_t kFoldAloneBytes = std::size_t{1} << 20;
constexpr unsigned kMostFoldThreads = 4;

std::size_t textBytes(const SearchRecord& record) {
  std::size_t bytes = record.title.size();
  for (const SearchField& field : record.fields) bytes += field.text.size();
  return bytes;
}

}  // namespace

bool IndexedRecord::isFolded(const MatchOptions& options) const {
  return folds_[foldSlot(options)] != nullptr;
}

void foldRecords(const std::vector<IndexedRecord*>& records, const MatchOptions& options) {
  std::vector<IndexedRecord*> unfolded;
  std::size_t bytes = 0;
  for (IndexedRecord* record : records) {
    if (record->isFolded(options)) continue;
    unfolded.push_back(record);
    bytes += textBytes(record->record());
  }
  const unsigned threads = std::min(kMostFoldThreads, std::thread::hardware_concurrency());
  if (bytes < kFoldAloneBytes || threads < 2) {
    for (IndexedRecord* record : unfolded) record->folded(options);
    return;
  }
  std::atomic<std::size_t> next = 0;
  auto work = [&] {
    for (std::size_t at = next++; at < unfolded.size(); at = next++) unfolded[at]->folded(options);
  };
  std::vector<std::jthread> helpers;
  for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
}

const FoldedRecord& IndexedRecord::folded(const MatchOptions& options) {
  std::unique_ptr<FoldedRecord>& slot = folds_[foldSlot(options)];
  if (!slot) {
    slot =
        std::make_unique<FoldedRecord>(FoldedRecord{FoldedText::fold(record_.title, options), {}});
    slot->fields.reserve(record_.fields.size());
    for (const SearchField& field : record_.fields) {
      slot->fields.push_back(FoldedText::fold(field.text, options));
    }
  }
  return *slot;
}

class BookIndexes::Book {
 public:
  explicit Book(fs::path root) : root_(std::move(root)) {}

  const fs::path& root() const { return root_; }
  std::mutex& held() { return mu_; }

  void heard(std::string rel) {
    std::lock_guard lock(heardMu_);
    heard_.insert(std::move(rel));
  }

  // With the book held.
  IndexCounts bringUpToDate(Freshness freshness) {
    if (freshness == Freshness::walk || !walked_) {
      walk();
    } else {
      applyWrites();
    }
    return {records_.size(), files_.size()};
  }

  std::vector<IndexedRecord*>& records() { return records_; }

 private:
  // A file of the index, by its location's place in locations() and its name.
  using FileKey = std::pair<std::size_t, std::string>;
  struct IndexedFile {
    FileIdentity identity;
    std::string listedTitle;             // chapters and scenes
    std::vector<OutlineBoard> outlines;  // outline.json, whose records need the titles
    std::vector<std::unique_ptr<IndexedRecord>> records;
  };
  using NamedFile = std::pair<const std::string*, IndexedFile*>;

  void walk() {
    {
      std::lock_guard lock(heardMu_);
      heard_.clear();  // the walk looks at every file anyway
    }
    bool changed = refreshMeta() | refreshOrder();
    for (std::size_t at = 0; at < locations().size(); ++at) changed |= walkLocation(at);
    if (changed || !walked_) assemble();
    walked_ = true;
  }

  bool walkLocation(std::size_t at) {
    const Location& location = locations()[at];
    const BookPath folder = bookRoot(root_) / location.folder;
    bool changed = false;
    std::set<std::string> present;
    if (auto opened = openBookFolder(folder)) {
      for (const std::string& name : bookFileNames(folder).value_or(std::vector<std::string>{})) {
        if (!takes(location, name)) continue;
        std::optional<FileIdentity> identity = identityAt(opened->get(), name);
        if (!identity) continue;
        present.insert(name);
        changed |= refreshFile(at, name, *identity);
      }
    }
    const auto gone = std::erase_if(files_, [&](const auto& entry) {
      return entry.first.first == at && !present.contains(entry.first.second);
    });
    return changed || gone > 0;
  }

  void applyWrites() {
    std::set<std::string> written;
    {
      std::lock_guard lock(heardMu_);
      written.swap(heard_);
    }
    bool changed = false;
    for (const std::string& rel : written) {
      if (rel == kMetaName) {
        if (refreshMeta()) return walk();  // every document splits anew
      } else if (rel == manuscriptOrderPath({}).rel) {
        changed |= refreshOrder();
      } else {
        changed |= refreshWritten(fs::path(rel));
      }
    }
    if (changed) assemble();
  }

  bool refreshWritten(const fs::path& rel) {
    const std::string name = rel.filename().string();
    for (std::size_t at = 0; at < locations().size(); ++at) {
      const Location& location = locations()[at];
      if (rel.parent_path() != location.folder || !takes(location, name)) continue;
      std::optional<FileIdentity> identity = identityOf(bookRoot(root_) / rel);
      if (!identity) return files_.erase({at, name}) > 0;
      return refreshFile(at, name, *identity);
    }
    return false;
  }

  // Reads the file again unless it is the one indexed; whether it did.
  bool refreshFile(std::size_t at, const std::string& name, const FileIdentity& identity) {
    auto held = files_.find({at, name});
    if (held != files_.end() && held->second.identity == identity) return false;
    const Location& location = locations()[at];
    // Read after the identity was taken: a write in between is read again next time.
    std::string text = readBookFile(bookRoot(root_) / location.folder / name).value_or("");
    IndexedFile file{identity, {}, {}, {}};
    std::vector<SearchRecord> made;
    switch (location.source) {
      case Source::chapter:
      case Source::scene:
        file.listedTitle = listedTitle(name, text);
        made.push_back(documentRecord(
            {location.source == Source::chapter ? "chapter" : "scene", name, std::move(text)},
            format_));
        break;
      case Source::outline:
        file.outlines = readOutlines(text);
        outlineRead_ = true;
        break;
      case Source::character:
        made.push_back(characterRecord(name, text));
        break;
      case Source::codex:
        made.push_back(codexRecord(name, text));
        break;
      case Source::atlas:
        made = atlasRecords(text);
        break;
      case Source::noteboard:
        made = noteRecords(text);
        break;
    }
    for (SearchRecord& record : made) {
      file.records.push_back(std::make_unique<IndexedRecord>(std::move(record)));
    }
    files_.insert_or_assign({at, name}, std::move(file));
    return true;
  }

  // The book's format splits every document: a new one drops them all.
  bool refreshMeta() {
    std::optional<FileIdentity> identity = identityOf(bookRoot(root_) / kMetaName);
    if (walked_ && identity == metaIdentity_) return false;
    metaIdentity_ = identity;
    std::string format = bookFormat(root_);
    if (walked_ && format == format_) return false;
    format_ = std::move(format);
    std::erase_if(files_, [](const auto& entry) {
      return isDocument(locations()[entry.first.first].source);
    });
    return true;
  }

  bool refreshOrder() {
    std::optional<FileIdentity> identity = identityOf(manuscriptOrderPath(root_));
    if (walked_ && identity == orderIdentity_) return false;
    orderIdentity_ = identity;
    order_ = readManuscriptOrder(root_);
    return true;
  }

  // The records in index order: documents in the writer's order, then the
  // boards; the outline's cards take the documents' listed titles.
  void assemble() {
    records_.clear();
    ListedTitles titles;
    for (std::size_t at = 0; at < locations().size(); ++at) {
      const Source source = locations()[at].source;
      std::vector<NamedFile> files = filesAt(at);
      if (isDocument(source)) {
        files = inWritersOrder(files, source == Source::chapter ? order_.chapters : order_.scenes);
        for (const auto& [name, file] : files) titles.insert_or_assign(*name, file->listedTitle);
      }
      if (source == Source::outline) remakeOutlineRecords(files, titles);
      for (const auto& [name, file] : files) {
        for (auto& record : file->records) records_.push_back(record.get());
      }
    }
    titles_ = std::move(titles);
  }

  std::vector<NamedFile> filesAt(std::size_t at) {
    std::vector<NamedFile> files;
    for (auto entry = files_.lower_bound({at, ""});
         entry != files_.end() && entry->first.first == at; ++entry) {
      files.emplace_back(&entry->first.second, &entry->second);
    }
    return files;
  }

  static std::vector<NamedFile> inWritersOrder(
      const std::vector<NamedFile>& files, const std::optional<std::vector<std::string>>& order) {
    if (!order) return files;
    std::vector<ChapterInfo> listed;
    std::map<std::string_view, NamedFile> byName;
    for (const NamedFile& file : files) {
      listed.push_back({*file.first, "", 0});
      byName.emplace(*file.first, file);
    }
    sortDocsByOrder(listed, *order);
    std::vector<NamedFile> sorted;
    for (const ChapterInfo& doc : listed) sorted.push_back(byName.at(doc.filename));
    return sorted;
  }

  void remakeOutlineRecords(const std::vector<NamedFile>& files, const ListedTitles& titles) {
    if (!outlineRead_ && titles == titles_) return;  // its records and their folds stand
    for (const auto& [name, file] : files) {
      file->records.clear();
      for (SearchRecord& record : outlineRecords(file->outlines, titles)) {
        file->records.push_back(std::make_unique<IndexedRecord>(std::move(record)));
      }
    }
    outlineRead_ = false;
  }

  const fs::path root_;
  std::mutex mu_;  // held by whoever brings the book up to date or reads it

  std::mutex heardMu_;  // writers never wait for the book itself
  std::set<std::string> heard_;

  bool walked_ = false;
  std::optional<FileIdentity> metaIdentity_;
  std::string format_ = "md";
  std::optional<FileIdentity> orderIdentity_;
  ManuscriptOrder order_;
  std::map<FileKey, IndexedFile> files_;
  bool outlineRead_ = false;
  ListedTitles titles_;
  std::vector<IndexedRecord*> records_;
};

BookIndexes& BookIndexes::instance() {
  static BookIndexes indexes;
  return indexes;
}

BookIndexes::BookIndexes() {
  listenToFileChanges([](const fs::path& changed) { instance().heard(changed); });
}

std::shared_ptr<BookIndexes::Book> BookIndexes::book(const fs::path& root) {
  std::lock_guard lock(mu_);
  auto found = std::find_if(books_.begin(), books_.end(),
                            [&](const auto& book) { return book->root() == root; });
  std::shared_ptr<Book> book =
      found == books_.end() ? std::make_shared<Book>(root) : std::move(*found);
  if (found != books_.end()) books_.erase(found);
  books_.insert(books_.begin(), book);
  if (books_.size() > kBooksKept) books_.pop_back();
  return book;
}

Result<IndexCounts> BookIndexes::use(const std::string& path, Freshness freshness,
                                     const std::function<void(std::vector<IndexedRecord*>&)>& use) {
  std::error_code ec;
  fs::path root = fs::canonical(path, ec);
  if (ec) return fail(systemError("open", path, ec));
  std::shared_ptr<Book> held = book(root);
  std::lock_guard lock(held->held());
  IndexCounts counts = held->bringUpToDate(freshness);
  use(held->records());
  return counts;
}

void BookIndexes::heard(const fs::path& changed) {
  std::vector<std::shared_ptr<Book>> books;
  {
    std::lock_guard lock(mu_);
    books = books_;
  }
  if (books.empty()) return;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(changed.parent_path(), ec);
  if (ec) return;
  const fs::path file = folder / changed.filename();
  for (const auto& book : books) {
    fs::path rel = file.lexically_relative(book->root());
    if (!rel.empty() && *rel.begin() != ".." && rel != ".") book->heard(rel.string());
  }
}

}  // namespace oak
