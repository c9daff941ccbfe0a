#pragma once
// The matches in one chapter or scene as search sees it (its title and its
// body, split by the book's format), and the text a replace of them leaves.
// Places are bytes of the whole file, so everything around the matches, the
// title marker included, stays byte for byte.
#include <string>
#include <string_view>
#include <vector>

#include "search/text_match.h"

namespace oak {

struct DocumentMatch {
  std::string_view field;  // "title" or "text"
  TextSpan span;           // bytes of the whole file
};

struct DocumentMatches {
  TextSpan title;  // the title's place in the file; empty when there is none
  TextSpan body;
  std::vector<DocumentMatch> matches;  // the title's first, each field's in order
};

DocumentMatches findInDocument(std::string_view text, std::string_view format,
                               const Needle& needle);

// A match with the context of its own field around it.
Snippet documentSnippet(std::string_view text, const DocumentMatches& found, std::size_t index);

struct ReplacedText {
  std::string text;
  std::size_t replaced = 0;  // matches whose written text differed from the replacement
  bool emptiesTitle = false;
  bool emptiesFile = false;
};

// Every match not marked in `skip` (indexes into found.matches) becomes the
// replacement; the rest of the text is kept as it is.
ReplacedText replaceMatches(std::string_view text, const DocumentMatches& found,
                            const std::vector<bool>& skip, std::string_view replacement);

}  // namespace oak
