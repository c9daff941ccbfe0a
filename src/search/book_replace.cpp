/*
 * Turns a query and a replacement into edits of a book's chapter and scene files, in two steps
 * tied together by content stamps. The preview takes no lock and hands out a stamp with each
 * document; the replace takes the stamps back, reads and matches again under the documents lock,
 * and leaves alone any file whose stamp differs. All new texts are planned in memory first, then a
 * history version is saved if the book has a repository, and only then are files written. The old
 * texts go to a shelf in memory, which the undo empties. Skipped matches travel as indexes, so the
 * replace needs the query and options of the preview.
 */
#include "search/book_replace.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "documents/content_stamp.h"
#include "documents/doc_files.h"
#include "documents/manuscript_order.h"
#include "documents/text_form.h"
#include "history/git_history.h"
#include "history/git_repo.h"
#include "search/document_replace.h"
#include "store/book_lock.h"
#include "store/project.h"

namespace oak {

namespace {

constexpr const char* kKinds[] = {"chapter", "scene"};

BookPath fileOf(const fs::path& project, const DocumentRef& ref) {
  return docDir(project, ref.kind) / ref.filename;
}

// The preview and the replace both pass through here before they read a file, so the code after it
// can count on a needle that holds something to find.
Result<Needle> needleFor(const std::string& query, const MatchOptions& options) {
  Needle needle = Needle::make(query, options);
  if (needle.empty()) return fail("there is nothing to find: the search text is blank");
  return needle;
}

// The replace field is one line: a line break in the replacement would cut
// a title line in two.
Status checkReplacement(const std::string& replacement) {
  // Either character alone is refused, so "a\rb" fails just as "a\r\nb" does. An empty replacement
  // passes, and takes the matches out of the text.
  if (replacement.find_first_of("\r\n") != std::string::npos) {
    return fail("the replacement can’t hold a line break");
  }
  return {};
}

// findInDocument needs the format to read a document, so a failure here ends the preview or the
// plan before any document is read.
Result<std::string> bookFormat(const std::string& path) {
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  return meta->manuscriptFormat;
}

// Chapters in the writer's order, then scenes in theirs.
Result<std::vector<DocumentRef>> manuscriptDocuments(const std::string& path) {
  const ManuscriptOrder order = readManuscriptOrder(path);
  std::vector<DocumentRef> refs;
  for (const char* kind : kKinds) {
    // A folder that can't be listed fails the whole preview, unlike a single unreadable file,
    // which previewReplace passes over.
    auto names = bookFileNames(docDir(path, kind));
    if (!names) return fail(names.error());
    std::vector<ChapterInfo> docs;
    for (std::string& name : *names) {
      // The folder also holds files that are not documents, such as order.json, and those are
      // dropped here.
      if (isDocumentName(name)) docs.push_back({std::move(name), {}, 0});
    }
    // The string_view makes this a comparison of characters; two plain char pointers would be
    // compared by address. With no listed order, the documents stay as bookFileNames gave them.
    const auto& listed = std::string_view(kind) == "scene" ? order.scenes : order.chapters;
    if (listed) sortDocsByOrder(docs, *listed);
    for (ChapterInfo& doc : docs) refs.push_back({kind, std::move(doc.filename)});
  }
  return refs;
}

// Nothing for a document without a match.
std::optional<PreviewDocument> previewOf(const DocumentRef& ref, std::string_view text,
                                         std::string_view format, const Needle& needle,
                                         std::string_view replacement) {
  DocumentMatches found = findInDocument(text, format, needle);
  if (found.matches.empty()) return std::nullopt;
  PreviewDocument doc;
  doc.ref = ref;
  // The title is a span of offsets into the text, so it must be cut from the same text that was
  // searched. An empty one falls back to the filename without its extension.
  std::string_view title = text.substr(found.title.at, found.title.length);
  doc.title = title.empty() ? splitExtension(ref.filename).first : std::string(title);
  // Taken over the whole text, not just the matches, so that an edit anywhere in the file makes
  // planReplace set the document aside.
  doc.stamp = contentStamp(text);
  // The count covers what the loop below leaves out: 620 matches give a count of 620 and 500
  // listed entries.
  doc.count = static_cast<std::int64_t>(found.matches.size());
  for (std::size_t i = 0; i < found.matches.size() && i < kMaxListedMatches; ++i) {
    doc.matches.push_back({std::string(found.matches[i].field), documentSnippet(text, found, i)});
  }
  // Run only for its two flags; the replaced text is thrown away. The empty skip list stands for
  // "replace every match", so the flags need not hold once the writer unticks some.
  ReplacedText all = replaceMatches(text, found, {}, replacement);
  doc.emptiesTitle = all.emptiesTitle;
  doc.emptiesFile = all.emptiesFile;
  return doc;
}

// The kinds and names of the choices, checked before anything is read.
Status checkChoices(const std::vector<ReplaceChoice>& choices) {
  // Keyed by kind and filename together, so a chapter and a scene may share a filename without
  // counting as a repeat.
  std::set<std::pair<std::string, std::string>> seen;
  for (const ReplaceChoice& choice : choices) {
    const DocumentRef& ref = choice.ref;
    if (ref.kind != "chapter" && ref.kind != "scene") {
      return fail("cannot replace in a document of kind " + quote(ref.kind) +
                  ": only chapters and scenes");
    }
    // The name comes from the caller and is later joined to the book's folder by fileOf, so it has
    // to pass this check first.
    if (auto name = safeName(ref.filename); !name) return fail(name.error());
    // order.json sits among the chapters.
    if (!isDocumentName(ref.filename)) {
      return fail(quote(ref.filename) + " is not the file of a chapter or scene");
    }
    // Planning reads files but writes none, so two choices for one file would both start from the
    // same old text, and the second write would undo the replacements of the first.
    if (!seen.emplace(ref.kind, ref.filename).second) {
      return fail("the " + ref.kind + " “" + ref.filename + "” is chosen twice");
    }
  }
  return {};
}

// Turns the list of skipped indexes into one flag per match, in match order: 4 matches with skip
// {1, 3} give {false, true, false, true}. An index given twice does no harm.
Result<std::vector<bool>> skipped(const ReplaceChoice& choice, std::size_t count) {
  // Every match starts out as one to replace, including those past the preview's listed ones; only
  // an index in the skip list spares it.
  std::vector<bool> skip(count, false);
  for (std::int64_t index : choice.skip) {
    // Indexes count from 0, so with 4 matches 3 is the last good one and 4 fails.
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
      return fail("“" + choice.ref.filename + "” has no match " + std::to_string(index) +
                  "; preview the replace again");
    }
    skip[static_cast<std::size_t>(index)] = true;
  }
  return skip;
}

// Holds both texts in full, so that writing needs no further read and the old text can move on to
// the undo shelf.
struct PlannedWrite {
  DocumentRef ref;
  std::string oldText;
  std::string newText;
};

// A document lands in `writes` or in `changed`, never both; one whose matches are all skipped, or
// that has none, is in neither.
struct Plan {
  std::vector<PlannedWrite> writes;
  std::vector<DocumentRef> changed;
  std::int64_t replaced = 0;
};

// What each chosen document becomes; documents that changed since the
// preview are set aside. Nothing is written yet.
Result<Plan> planReplace(const std::string& path, const Needle& needle,
                         const std::string& replacement,
                         const std::vector<ReplaceChoice>& choices) {
  auto format = bookFormat(path);
  if (!format) return fail(format.error());
  Plan plan;
  for (const ReplaceChoice& choice : choices) {
    // Gone, or no longer a file that can be read, counts as changed too.
    auto text = readBookFile(fileOf(path, choice.ref));
    // An equal stamp means the text is the one previewed, so the search below finds the same
    // matches in the same order and the skip indexes still point at the ones the writer saw.
    if (!text || contentStamp(*text) != choice.stamp) {
      plan.changed.push_back(choice.ref);
      continue;
    }
    DocumentMatches found = findInDocument(*text, *format, needle);
    auto skip = skipped(choice, found.matches.size());
    // One bad index fails the whole plan, and since nothing is written yet, no file is left half
    // done.
    if (!skip) return fail(skip.error());
    ReplacedText replaced = replaceMatches(*text, found, *skip, replacement);
    // Without this, a file with every match skipped would be rewritten with its own text and
    // counted among the replaced documents.
    if (replaced.replaced == 0) continue;
    plan.replaced += static_cast<std::int64_t>(replaced.replaced);
    // The text is moved away only here, after the search and the replacement have finished reading
    // it.
    plan.writes.push_back({choice.ref, std::move(*text), std::move(replaced.text)});
  }
  return plan;
}

// At most `limit` characters, and "…" when cut.
std::string shortened(std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character. Counting
    // only those keeps the cut from falling inside one.
    bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    // The cut comes at the start of the character after the last allowed one, so a text of exactly
    // `limit` characters returns whole. With limit 2, "éab" is cut at byte 3, before "b", and
    // gives "éa…".
    if (starts && characters++ == limit) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

// A version of the book as it is, when it keeps a history; false without one.
Result<bool> saveVersionBefore(Services& services, const std::string& path,
                               const std::string& query, const std::string& replacement) {
  if (!openRepository(path)) return false;
  const std::string note = "Before replacing “" + shortened(trimSpace(query), 40) + "” with “" +
                           shortened(replacement, 40) + "”";
  // A failed commit is an error and not a false, so the replace stops before its first write
  // instead of going on without the version.
  auto saved = gitCommit(services, path, note);
  if (!saved) return wrap("could not save a version before replacing: ", saved.error());
  return true;
}

// The stamp is that of the new text, which lets the undo tell a file still as the replace left it
// from one edited since.
struct UndoEntry {
  DocumentRef ref;
  std::string oldText;
  std::string writtenStamp;
};

// The old texts of each book's last replace. Every spelling of a book's
// path shares one BookLocks, so its address names the book; the entries of
// a book are used only under its documents lock.
class UndoShelf {
 public:
  // Overwrites what the shelf held for this book, so only the latest replace can be undone.
  void keep(const std::string& path, std::vector<UndoEntry> entries) {
    // This mutex guards the map itself: callers working on different books hold different
    // documents locks and may arrive here together.
    std::lock_guard lock(mu_);
    shelf_[&bookLocks(path)] = std::move(entries);
  }

  // Hands the entries over and forgets them, so a second undo finds nothing unless the first one
  // puts some back with keep.
  std::optional<std::vector<UndoEntry>> take(const std::string& path) {
    std::lock_guard lock(mu_);
    auto it = shelf_.find(&bookLocks(path));
    if (it == shelf_.end()) return std::nullopt;
    std::vector<UndoEntry> entries = std::move(it->second);
    shelf_.erase(it);
    return entries;
  }

 private:
  std::mutex mu_;
  std::map<const BookLocks*, std::vector<UndoEntry>> shelf_;
};

// Made on first use and kept in memory only, so an undo does not outlive the process.
UndoShelf& undoShelf() {
  static UndoShelf shelf;
  return shelf;
}

// Gives a list for messages: two entries a.md and b.md become “a.md”, “b.md”.
std::string namesOf(const std::vector<UndoEntry>& entries) {
  std::string names;
  for (const UndoEntry& entry : entries) {
    names += (names.empty() ? "“" : ", “") + entry.ref.filename + "”";
  }
  return names;
}

// Writes the plan; whatever was written stays undoable even when a later
// write fails.
Status writePlan(const std::string& path, Plan& plan) {
  std::vector<UndoEntry> written;
  for (PlannedWrite& write : plan.writes) {
    if (auto done = writeBookFile(fileOf(path, write.ref), write.newText); !done) {
      // The names have to be collected before the next statement moves `written` onto the shelf.
      const std::string already = written.empty() ? ""
                                                  : "; already replaced in " + namesOf(written) +
                                                        ", which Undo replace puts back";
      // When the very first write fails, nothing has changed, so the entries of an earlier replace
      // stay on the shelf and can still be undone.
      if (!written.empty()) undoShelf().keep(path, std::move(written));
      return fail(
          Error{"could not write “" + write.ref.filename + "”: " + done.error().message + already,
                done.error().cause});
    }
    // Added only after the write succeeded, so the shelf lists no file that the replace failed to
    // write.
    written.push_back({write.ref, std::move(write.oldText), contentStamp(write.newText)});
  }
  // replaceInBook returns early on an empty plan, so this never replaces an earlier undo with an
  // empty list.
  undoShelf().keep(path, std::move(written));
  return {};
}

}  // namespace

// Works without the documents lock, so a file may change while it runs or afterwards; the stamps
// catch that when the replace comes.
Result<ReplacePreview> previewReplace(const std::string& path, const std::string& query,
                                      const std::string& replacement, const MatchOptions& options) {
  auto needle = needleFor(query, options);
  if (!needle) return fail(needle.error());
  if (auto ok = checkReplacement(replacement); !ok) return fail(ok.error());
  auto format = bookFormat(path);
  if (!format) return fail(format.error());
  auto refs = manuscriptDocuments(path);
  if (!refs) return fail(refs.error());
  ReplacePreview preview;
  for (const DocumentRef& ref : *refs) {
    // As for search, a file that cannot be read holds nothing to find.
    auto text = readBookFile(fileOf(path, ref));
    if (!text) continue;
    auto doc = previewOf(ref, *text, *format, *needle, replacement);
    if (!doc) continue;
    preview.matches += doc->count;
    preview.documents.push_back(std::move(*doc));
  }
  return preview;
}

// The request is checked in full before the lock is taken, so a bad one neither waits nor holds up
// others.
Result<ReplaceOutcome> replaceInBook(Services& services, const std::string& path,
                                     const std::string& query, const std::string& replacement,
                                     const MatchOptions& options,
                                     const std::vector<ReplaceChoice>& choices) {
  auto needle = needleFor(query, options);
  if (!needle) return fail(needle.error());
  if (auto ok = checkReplacement(replacement); !ok) return fail(ok.error());
  if (auto ok = checkChoices(choices); !ok) return fail(ok.error());

  // Taken before the plan reads the files and held until return; were it released in between, the
  // stamps could be out of date by the time of the writes.
  std::unique_lock replacing(bookLocks(path).documents);
  auto plan = planReplace(path, *needle, replacement, choices);
  if (!plan) return fail(plan.error());
  ReplaceOutcome outcome;
  outcome.changed = plan->changed;
  // Here `undo` stays false and no version is saved; an earlier replace keeps its place on the
  // shelf.
  if (plan->writes.empty()) return outcome;
  // Must come before writePlan, as the version is meant to hold the old texts.
  auto saved = saveVersionBefore(services, path, query, replacement);
  if (!saved) return fail(saved.error());
  if (auto written = writePlan(path, *plan); !written) return fail(written.error());
  outcome.replaced = plan->replaced;
  // writePlan moves the old texts out of the plan but leaves the list's length as it was, so its
  // size is still the number of files written.
  outcome.documents = static_cast<std::int64_t>(plan->writes.size());
  outcome.versionSaved = *saved;
  outcome.undo = true;
  return outcome;
}

Result<UndoOutcome> undoReplace(const std::string& path) {
  std::unique_lock undoing(bookLocks(path).documents);
  // The entries leave the shelf at once; each path below either finishes with them or puts them
  // back.
  auto entries = undoShelf().take(path);
  if (!entries) return fail("there is no replace to undo");
  UndoOutcome outcome;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const UndoEntry& entry = (*entries)[i];
    const BookPath file = fileOf(path, entry.ref);
    auto now = readBookFile(file);
    // An edited or unreadable file is reported and left as it is. Its entry is not put back, so a
    // later undo will not try it again.
    if (!now || contentStamp(*now) != entry.writtenStamp) {
      outcome.changed.push_back(entry.ref);
      continue;
    }
    // On failure the entries from this one on go back to the shelf: with four entries and a
    // failure at i = 2, entries 2 and 3 stay undoable. They are copied, which keeps `entry` valid
    // for the message below.
    if (auto restored = writeBookFile(file, entry.oldText); !restored) {
      // What is not put back yet stays undoable.
      undoShelf().keep(path, {entries->begin() + static_cast<std::ptrdiff_t>(i), entries->end()});
      return fail(
          Error{"could not put back “" + entry.ref.filename + "”: " + restored.error().message,
                restored.error().cause});
    }
    ++outcome.restored;
  }
  return outcome;
}

Result<ReplaceChoice> decodeReplaceChoice(const Json& j) {
  if (!j.is_object()) return fail("expected a replace choice as a record");
  ReplaceChoice choice;
  // Pairs each key with the member it fills, so the three strings share one read and one error
  // path.
  for (auto [key, field] :
       {std::pair{"kind", &choice.ref.kind}, std::pair{"filename", &choice.ref.filename},
        std::pair{"stamp", &choice.stamp}}) {
    if (auto read = readField(j, key, *field); !read) return fail(read.error());
  }
  auto skip = j.find("skip");
  // A missing or null list means that nothing was unticked, so every match is replaced.
  if (skip == j.end() || skip->is_null()) return choice;
  if (!skip->is_array()) return fail("expected the skipped matches as a list");
  for (const Json& index : *skip) {
    if (!index.is_number_integer()) return fail("expected the skipped matches as integers");
    // Only the type is checked here. The range depends on how many matches the document has, so
    // `skipped` checks it later.
    choice.skip.push_back(index.get<std::int64_t>());
  }
  return choice;
}

// The Json library finds these overloads through the argument's namespace, so they must stay in
// oak; the lists of these types below are converted through them too.
void to_json(Json& j, const DocumentRef& v) {
  j = Json{{"kind", v.kind}, {"filename", v.filename}};
}

void to_json(Json& j, const PreviewMatch& v) {
  j = Json{{"field", v.field}, {"snippet", v.snippet}};
}

// The ref is spread into `kind` and `filename` at the top level, the same keys under which
// decodeReplaceChoice expects them back.
void to_json(Json& j, const PreviewDocument& v) {
  j = Json{{"kind", v.ref.kind},
           {"filename", v.ref.filename},
           {"title", v.title},
           {"stamp", v.stamp},
           {"matches", v.matches},
           {"count", v.count},
           {"emptiesTitle", v.emptiesTitle},
           {"emptiesFile", v.emptiesFile}};
}

void to_json(Json& j, const ReplacePreview& v) {
  j = Json{{"documents", v.documents}, {"matches", v.matches}};
}

// Writes the keys that decodeReplaceChoice reads, so a choice survives the round trip; the two
// must change together.
void to_json(Json& j, const ReplaceChoice& v) {
  j = Json{
      {"kind", v.ref.kind}, {"filename", v.ref.filename}, {"stamp", v.stamp}, {"skip", v.skip}};
}

void to_json(Json& j, const ReplaceOutcome& v) {
  j = Json{{"replaced", v.replaced},
           {"documents", v.documents},
           {"changed", v.changed},
           {"versionSaved", v.versionSaved},
           {"undo", v.undo}};
}

void to_json(Json& j, const UndoOutcome& v) {
  j = Json{{"restored", v.restored}, {"changed", v.changed}};
}

}  // namespace oak
