#pragma once
// Replace across the chapters and scenes of a book: a preview of every
// match, the replace of the ones the writer kept ticked, and one undo. The
// replace and the undo hold the book's documents lock alone from their
// re-check to their last write.
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/result.h"
#include "core/services.h"
#include "search/search_json.h"

namespace oak {

struct DocumentRef {
  std::string kind;  // "chapter" or "scene"
  std::string filename;
  friend bool operator==(const DocumentRef&, const DocumentRef&) = default;
};

struct PreviewMatch {
  std::string field;  // "title" or "text"
  Snippet snippet;
};

struct PreviewDocument {
  DocumentRef ref;
  std::string title;
  std::string stamp;                  // the file's bytes as they were previewed
  std::vector<PreviewMatch> matches;  // the first kMaxListedMatches
  std::int64_t count = 0;             // every match, listed or not
  bool emptiesTitle = false;          // with every match replaced
  bool emptiesFile = false;
};

struct ReplacePreview {
  std::vector<PreviewDocument> documents;  // in manuscript order
  std::int64_t matches = 0;
};

// What the writer chose in one previewed document: the matches left
// unticked, by their place in its list.
struct ReplaceChoice {
  DocumentRef ref;
  std::string stamp;
  std::vector<std::int64_t> skip;
};

struct ReplaceOutcome {
  std::int64_t replaced = 0;
  std::int64_t documents = 0;
  std::vector<DocumentRef> changed;  // changed since the preview, left alone
  bool versionSaved = false;
  bool undo = false;
};

struct UndoOutcome {
  std::int64_t restored = 0;
  std::vector<DocumentRef> changed;  // edited since the replace, left alone
};

// A document's snippets stop here; its count does not.
inline constexpr std::size_t kMaxListedMatches = 500;

Result<ReplacePreview> previewReplace(const std::string& path, const std::string& query,
                                      const std::string& replacement, const MatchOptions& options);
Result<ReplaceOutcome> replaceInBook(Services& services, const std::string& path,
                                     const std::string& query, const std::string& replacement,
                                     const MatchOptions& options,
                                     const std::vector<ReplaceChoice>& choices);
Result<UndoOutcome> undoReplace(const std::string& path);

Result<ReplaceChoice> decodeReplaceChoice(const Json& j);
void to_json(Json& j, const DocumentRef& v);
void to_json(Json& j, const PreviewMatch& v);
void to_json(Json& j, const PreviewDocument& v);
void to_json(Json& j, const ReplacePreview& v);
void to_json(Json& j, const ReplaceChoice& v);
void to_json(Json& j, const ReplaceOutcome& v);
void to_json(Json& j, const UndoOutcome& v);

}  // namespace oak
