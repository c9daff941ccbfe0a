#pragma once
// Finding a query in a text the way a writer expects: canonically equivalent
// forms alike, case folded (Turkish dotted and dotless i as plain i), accents
// ignored unless asked for, and every hit a span of whole characters of the
// text as written.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oak {

struct MatchOptions {
  bool matchCase = false;
  bool wholeWord = false;
  bool matchAccents = false;
};

// Bytes of the UTF-8 text as written.
struct TextSpan {
  std::size_t at = 0;
  std::size_t length = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct Snippet {
  std::string before, match, after;
  friend bool operator==(const Snippet&, const Snippet&) = default;
};

// Loads the Unicode data once; the programs call it at start so that the
// first search does not pay for it. Folding calls it too.
void ensureUnicodeLibrary();

// A text folded for matching under one set of options, with the way back to
// the written text. Texts are folded one character (a starter with the marks
// that follow it) at a time, so a match in the folded text that starts and
// ends between characters maps back to whole written characters.
class FoldedText {
 public:
  static FoldedText fold(std::string_view written, const MatchOptions& options);

  // Folded, valid UTF-8 (bytes that are not UTF-8 read as U+FFFD).
  const std::string& text() const { return text_; }
  // The written bytes of a folded span, widened to whole characters.
  TextSpan written(std::size_t foldedAt, std::size_t foldedLength) const;
  // The same, or nothing when the span starts or ends inside a character
  // that folded into several code points ("ß" into "ss").
  std::optional<TextSpan> writtenWhole(std::size_t foldedAt, std::size_t foldedLength) const;

 private:
  // Where folded and written offsets stop moving together: from `folded` on,
  // a folded offset maps to `written` plus the distance, until the next
  // anchor; inside a character that folded into several code points it maps
  // to that character's start. Texts without such places keep none.
  struct Anchor {
    std::uint32_t folded;
    std::uint32_t written : 31;
    std::uint32_t inside : 1;
  };
  const Anchor* anchorAt(std::size_t foldedAt) const;
  static bool isInside(const Anchor* anchor, std::size_t foldedAt);
  static std::size_t writtenAt(const Anchor* anchor, std::size_t foldedAt);

  std::string text_;
  std::vector<Anchor> anchors_;

  friend class TextFolder;
};

// The query folded by the same rules; empty when the trimmed query is (or
// when nothing of it is left, as with a lone accent while accents are ignored).
class Needle {
 public:
  static Needle make(std::string_view query, const MatchOptions& options);
  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }
  const MatchOptions& options() const { return options_; }

 private:
  std::string text_;
  MatchOptions options_;
};

// Every occurrence, as written spans, in order, at most `limit`; occurrences
// do not overlap, and `wholeWord` is checked on the written text.
std::vector<TextSpan> findAll(std::string_view written, const FoldedText& folded,
                              const Needle& needle, std::size_t limit = SIZE_MAX);
std::size_t countAll(std::string_view written, const FoldedText& folded, const Needle& needle);

// The match with 44 characters of context each side, white-space runs as one
// space, "…" where the text goes on beyond the window.
Snippet makeSnippet(std::string_view written, TextSpan match);

}  // namespace oak
