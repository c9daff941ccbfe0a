/*
 * Finds the needle in a document's title and body and builds the text that a replace leaves.
 * findInDocument splits the text and stores field and match places as byte offsets into the whole
 * file; documentSnippet and replaceMatches read those offsets back, so they must be given the very
 * same text. Matches are listed title first and in rising order, which replaceMatches relies on to
 * copy the text in one pass.
 */
#include "search/document_replace.h"

#include "documents/text_form.h"

namespace oak {

namespace {

// A part of the text given as a view into it, as a place; a view that does
// not point into the text (the splitter's "" for a missing part) is empty
// at `fallback`.
TextSpan placeOf(std::string_view part, std::string_view text, std::size_t fallback) {
  if (part.empty()) return {fallback, 0};
  return {static_cast<std::size_t>(part.data() - text.data()), part.size()};
}

std::string_view within(std::string_view text, TextSpan span) {
  return text.substr(span.at, span.length);
}

void findInField(std::string_view text, TextSpan field, std::string_view name, const Needle& needle,
                 std::vector<DocumentMatch>& out) {
  std::string_view written = within(text, field);
  FoldedText folded = FoldedText::fold(written, needle.options());
  for (TextSpan hit : findAll(written, folded, needle)) {
    // Hits count from the start of the field: a hit at 3 in a body that starts at 10 is stored at
    // 13.
    out.push_back({name, {field.at + hit.at, hit.length}});
  }
}

bool blank(std::string_view text) { return trimSpace(text).empty(); }

}  // namespace

DocumentMatches findInDocument(std::string_view text, std::string_view format,
                               const Needle& needle) {
  SplitDocumentView doc = splitDocView(text, format);
  DocumentMatches found;
  found.title = placeOf(doc.title, text, 0);
  found.body = placeOf(doc.body, text, text.size());
  if (needle.empty()) return found;
  findInField(text, found.title, "title", needle, found.matches);
  findInField(text, found.body, "text", needle, found.matches);
  return found;
}

Snippet documentSnippet(std::string_view text, const DocumentMatches& found, std::size_t index) {
  const DocumentMatch& match = found.matches[index];
  TextSpan field = match.field == "title" ? found.title : found.body;
  return makeSnippet(within(text, field), {match.span.at - field.at, match.span.length});
}

ReplacedText replaceMatches(std::string_view text, const DocumentMatches& found,
                            const std::vector<bool>& skip, std::string_view replacement) {
  ReplacedText out;
  out.text.reserve(text.size());
  std::size_t copied = 0;
  // Where the title ends up in the new text, to tell whether it empties.
  const std::size_t titleEnd = found.title.at + found.title.length;
  std::size_t newTitleEnd = titleEnd;
  for (std::size_t i = 0; i < found.matches.size(); ++i) {
    const TextSpan span = found.matches[i].span;
    if (i < skip.size() && skip[i]) continue;
    // Text that already reads as the replacement is passed over here; the next append carries it
    // along, and it is not counted.
    if (within(text, span) == replacement) continue;
    out.text.append(text.substr(copied, span.at - copied));
    out.text.append(replacement);
    copied = span.at + span.length;
    ++out.replaced;
    // With a title at 2 to 7 and its match at 2 to 5 replaced by five bytes, the new text has 7
    // bytes so far and 2 title bytes are left, so the end becomes 9.
    if (copied <= titleEnd) newTitleEnd = titleEnd - copied + out.text.size();
  }
  out.text.append(text.substr(copied));
  std::string_view newTitle =
      std::string_view(out.text).substr(found.title.at, newTitleEnd - found.title.at);
  out.emptiesTitle = !blank(within(text, found.title)) && blank(newTitle);
  out.emptiesFile = !blank(text) && blank(out.text);
  return out;
}

}  // namespace oak
