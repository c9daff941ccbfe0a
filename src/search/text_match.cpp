#include "search/text_match.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>

#include "core/text.h"

namespace oak {

namespace {

// Marks beyond this many after one base start a character of their own: a
// hostile text of one letter and a million accents must not be normalised
// as one piece (canonical reordering grows with the square of its length).
// Real text stays far below it (Unicode's stream-safe limit is 30).
constexpr int kMaxCodePointsPerCharacter = 32;
constexpr std::size_t kSnippetContext = 44;
// Anchors keep offsets in 32 bits (folding at most triples a text).
constexpr std::size_t kMaxFoldedInput = std::size_t{1} << 30;
constexpr std::string_view kEllipsis = "…";
constexpr char32_t kReplacement = 0xFFFD;

struct Normalizers {
  const icu::Normalizer2* nfc;
  const icu::Normalizer2* nfd;
};

const Normalizers& normalizers() {
  static const Normalizers loaded = [] {
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    Normalizers n{icu::Normalizer2::getNFCInstance(status),
                  icu::Normalizer2::getNFDInstance(status)};
    // The data is linked into the library: failing here means a broken install.
    if (U_FAILURE(status)) std::abort();
    return n;
  }();
  return loaded;
}

// The code point at `at` (U+FFFD for bytes that are not UTF-8), moving past it.
UChar32 nextCodePoint(std::string_view text, std::size_t& at) {
  UChar32 c;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t i = 0;
  const auto rest = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4));
  U8_NEXT(bytes + at, i, rest, c);
  at += static_cast<std::size_t>(i);
  return c < 0 ? kReplacement : c;
}

// Where the code point before `at` starts; the window of four bytes keeps
// the library's 32-bit offsets small in any text.
std::size_t previousCodePoint(std::string_view text, std::size_t at) {
  const std::size_t base = at - std::min<std::size_t>(at, 4);
  auto i = static_cast<std::int32_t>(at - base);
  U8_BACK_1(reinterpret_cast<const std::uint8_t*>(text.data() + base), 0, i);
  return base + static_cast<std::size_t>(i);
}

UChar32 codePointBefore(std::string_view text, std::size_t at) {
  std::size_t start = previousCodePoint(text, at);
  return nextCodePoint(text.substr(0, at), start);
}

// A mark, or a code point that composes with what comes before it (Hangul
// vowel and final jamo): either way it belongs to the character before.
bool continuesCharacter(UChar32 c) {
  if (c < 0x300) return false;  // the first mark is U+0300
  return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0 || !normalizers().nfc->hasBoundaryBefore(c);
}

bool hasSeveralCodePoints(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }) > 1;
}

bool isWordCharacter(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

void appendUtf8(std::string& out, UChar32 c) {
  std::array<std::uint8_t, 4> bytes{};
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(bytes.data(), length, c);
  out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length));
}

// One written character in folded form: canonical composition first (so
// "I" with a combining dot is "İ"), then the Turkish i rule, full case
// folding and, when accents do not count, no nonspacing marks.
std::string foldCharacter(const icu::UnicodeString& written, const MatchOptions& options) {
  const Normalizers& n = normalizers();
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString s = n.nfc->normalize(written, status);
  if (!options.matchCase) {
    s.findAndReplace(icu::UnicodeString(UChar32{0x130}), icu::UnicodeString(u'i'));
    s.findAndReplace(icu::UnicodeString(UChar32{0x131}), icu::UnicodeString(u'i'));
    s = n.nfd->normalize(s, status);
    s.foldCase(U_FOLD_CASE_DEFAULT);
  }
  if (!options.matchAccents) {
    icu::UnicodeString decomposed = n.nfd->normalize(s, status);
    s.remove();
    for (std::int32_t i = 0; i < decomposed.length();) {
      const UChar32 c = decomposed.char32At(i);
      if (u_charType(c) != U_NON_SPACING_MARK) s.append(c);
      i += U16_LENGTH(c);
    }
  }
  s = n.nfc->normalize(s, status);
  std::string out;
  if (U_FAILURE(status)) return out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

void ensureUnicodeLibrary() { normalizers(); }

// Folds a text character by character into a FoldedText, keeping anchors
// only where a character's folded form is not one code point of its written
// length.
class TextFolder {
 public:
  TextFolder(const MatchOptions& options, FoldedText& out) : options_(options), out_(out) {}

  void run(std::string_view written) {
    written = written.substr(0, kMaxFoldedInput);
    out_.text_.reserve(written.size());
    std::size_t at = 0;
    while (at < written.size()) {
      // The fast path that prose takes almost everywhere: ASCII characters
      // are whole, unless marks follow the last of a run.
      std::size_t end = at;
      while (end < written.size() && isAscii(written[end])) ++end;
      std::size_t after = end;
      if (end > at && end < written.size() && continuesCharacter(nextCodePoint(written, after))) {
        --end;
      }
      if (end > at) {
        appendAscii(written.substr(at, end - at));
        at = end;
      }
      if (at < written.size()) at = foldCharacterAt(written, at);
    }
  }

 private:
  static bool isAscii(char b) { return static_cast<signed char>(b) >= 0; }

  void appendAscii(std::string_view ascii) {
    std::string& text = out_.text_;
    const std::size_t from = text.size();
    text.append(ascii);
    if (options_.matchCase) return;
    for (auto it = text.begin() + static_cast<std::ptrdiff_t>(from); it != text.end(); ++it) {
      *it = static_cast<char>(*it + (static_cast<unsigned char>(*it - 'A') < 26 ? 'a' - 'A' : 0));
    }
  }

  std::size_t foldCharacterAt(std::string_view written, std::size_t start) {
    std::size_t at = start;
    const UChar32 first = nextCodePoint(written, at);
    std::size_t next = at;
    if (at == written.size() || !continuesCharacter(nextCodePoint(written, next))) {
      const FoldedCodePoint& folded = foldedCodePoint(first);
      place(start, at - start, folded.text, folded.several);
      return at;
    }
    icu::UnicodeString character(first);
    for (int count = 1; at < written.size() && count < kMaxCodePointsPerCharacter; ++count) {
      next = at;
      const UChar32 c = nextCodePoint(written, next);
      if (!continuesCharacter(c)) break;
      character.append(c);
      at = next;
    }
    const std::string folded = foldCharacter(character, options_);
    place(start, at - start, folded, hasSeveralCodePoints(folded));
    return at;
  }

  struct FoldedCodePoint {
    std::string text;
    bool several = false;
  };

  // Most characters are a single code point and recur, across the many
  // texts of a book: each thread folds each once per set of options. Cleared
  // when full, so that a text of every code point cannot hold memory.
  const FoldedCodePoint& foldedCodePoint(UChar32 c) {
    thread_local std::unordered_map<std::uint32_t, FoldedCodePoint> folded;
    if (folded.size() >= 1 << 16) folded.clear();
    const auto key =
        static_cast<std::uint32_t>(c) << 2 | options_.matchCase << 1 | options_.matchAccents;
    auto [found, added] = folded.try_emplace(key);
    if (added) {
      found->second.text = foldCharacter(icu::UnicodeString(c), options_);
      found->second.several = hasSeveralCodePoints(found->second.text);
    }
    return found->second;
  }

  void place(std::size_t writtenAt, std::size_t writtenLength, std::string_view folded,
             bool several) {
    std::string& text = out_.text_;
    auto& anchors = out_.anchors_;
    const std::size_t foldedAt = text.size();
    text += folded;
    if (!several && folded.size() == writtenLength) return;
    auto anchor = [&](std::size_t f, std::size_t w, bool inside) {
      const FoldedText::Anchor a{static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(w),
                                 inside};
      if (!anchors.empty() && anchors.back().folded == a.folded) {
        anchors.back() = a;
      } else {
        anchors.push_back(a);
      }
    };
    if (several) anchor(foldedAt, writtenAt, true);
    anchor(foldedAt + folded.size(), writtenAt + writtenLength, false);
  }

  const MatchOptions& options_;
  FoldedText& out_;
};

FoldedText FoldedText::fold(std::string_view written, const MatchOptions& options) {
  FoldedText out;
  TextFolder(options, out).run(written);
  return out;
}

const FoldedText::Anchor* FoldedText::anchorAt(std::size_t foldedAt) const {
  auto after =
      std::upper_bound(anchors_.begin(), anchors_.end(), foldedAt,
                       [](std::size_t at, const Anchor& anchor) { return at < anchor.folded; });
  return after == anchors_.begin() ? nullptr : &*(after - 1);
}

bool FoldedText::isInside(const Anchor* anchor, std::size_t foldedAt) {
  return anchor && anchor->inside && foldedAt > anchor->folded;
}

std::size_t FoldedText::writtenAt(const Anchor* anchor, std::size_t foldedAt) {
  if (!anchor) return foldedAt;
  return isInside(anchor, foldedAt) ? anchor->written
                                    : anchor->written + (foldedAt - anchor->folded);
}

TextSpan FoldedText::written(std::size_t foldedAt, std::size_t foldedLength) const {
  const std::size_t from = writtenAt(anchorAt(foldedAt), foldedAt);
  const std::size_t foldedEnd = foldedAt + foldedLength;
  const Anchor* last = anchorAt(foldedEnd);
  // Inside a character folded into several, its end is the next anchor.
  const std::size_t to =
      isInside(last, foldedEnd) ? (last + 1)->written : writtenAt(last, foldedEnd);
  return {from, to - from};
}

std::optional<TextSpan> FoldedText::writtenWhole(std::size_t foldedAt,
                                                 std::size_t foldedLength) const {
  const std::size_t foldedEnd = foldedAt + foldedLength;
  const Anchor* first = anchorAt(foldedAt);
  // Matches are short: the anchor of their end is most often the same.
  const Anchor* next = first ? first + 1 : anchors_.data();
  const bool sameAnchor = next == anchors_.data() + anchors_.size() || next->folded > foldedEnd;
  const Anchor* last = sameAnchor ? first : anchorAt(foldedEnd);
  if (isInside(first, foldedAt) || isInside(last, foldedEnd)) return std::nullopt;
  const std::size_t from = writtenAt(first, foldedAt);
  return TextSpan{from, writtenAt(last, foldedEnd) - from};
}

Needle Needle::make(std::string_view query, const MatchOptions& options) {
  Needle needle;
  needle.options_ = options;
  needle.text_ = FoldedText::fold(trimSpace(query), options).text();
  return needle;
}

namespace {

bool standsAlone(std::string_view written, TextSpan span) {
  const std::size_t end = span.at + span.length;
  if (span.at > 0 && isWordCharacter(codePointBefore(written, span.at))) return false;
  std::size_t after = end;
  return end >= written.size() || !isWordCharacter(nextCodePoint(written, after));
}

// Calls `visit(span)` for each occurrence in order until it answers false.
template <class Visit>
void eachMatch(std::string_view written, const FoldedText& folded, const Needle& needle,
               Visit visit) {
  const std::string_view hay = folded.text();
  const std::string_view pin = needle.text();
  if (pin.empty()) return;
  std::size_t from = 0;
  while (from + pin.size() <= hay.size()) {
    // The library's find looks for the first byte with memchr, which skips
    // prose far faster than memmem where that byte is rare.
    const std::size_t at = hay.find(pin, from);
    if (at == std::string_view::npos) return;
    from = at + 1;
    const std::optional<TextSpan> span = folded.writtenWhole(at, pin.size());
    if (!span || (needle.options().wholeWord && !standsAlone(written, *span))) continue;
    if (!visit(*span)) return;
    from = at + pin.size();
  }
}

// Runs of white space as one space, bytes that are not UTF-8 as U+FFFD.
std::string collapseSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inSpace = false;
  for (std::size_t at = 0; at < text.size();) {
    const UChar32 c = nextCodePoint(text, at);
    if (isUnicodeSpace(static_cast<char32_t>(c))) {
      if (!inSpace) out += ' ';
      inSpace = true;
      continue;
    }
    inSpace = false;
    appendUtf8(out, c);
  }
  return out;
}

std::size_t codePointsBack(std::string_view text, std::size_t at, std::size_t count) {
  for (std::size_t k = 0; k < count && at > 0; ++k) at = previousCodePoint(text, at);
  return at;
}

std::size_t codePointsForward(std::string_view text, std::size_t at, std::size_t count) {
  for (std::size_t k = 0; k < count && at < text.size(); ++k) nextCodePoint(text, at);
  return at;
}

// Moves a window edge off the middle of a character, back to its base.
std::size_t characterStart(std::string_view text, std::size_t at) {
  for (int k = 0; k < kMaxCodePointsPerCharacter && at > 0 && at < text.size(); ++k) {
    std::size_t probe = at;
    if (!continuesCharacter(nextCodePoint(text, probe))) break;
    at = previousCodePoint(text, at);
  }
  return at;
}

// Moves a window edge past the marks that belong to the character before it.
std::size_t characterEnd(std::string_view text, std::size_t at) {
  for (int k = 0; k < kMaxCodePointsPerCharacter && at < text.size(); ++k) {
    std::size_t next = at;
    if (!continuesCharacter(nextCodePoint(text, next))) break;
    at = next;
  }
  return at;
}

}  // namespace

std::vector<TextSpan> findAll(std::string_view written, const FoldedText& folded,
                              const Needle& needle, std::size_t limit) {
  std::vector<TextSpan> spans;
  if (limit == 0) return spans;
  eachMatch(written, folded, needle, [&](TextSpan span) {
    spans.push_back(span);
    return spans.size() < limit;
  });
  return spans;
}

std::size_t countAll(std::string_view written, const FoldedText& folded, const Needle& needle) {
  std::size_t count = 0;
  eachMatch(written, folded, needle, [&](TextSpan) {
    ++count;
    return true;
  });
  return count;
}

Snippet makeSnippet(std::string_view written, TextSpan match) {
  match.at = std::min(match.at, written.size());
  match.length = std::min(match.length, written.size() - match.at);
  const std::size_t matchEnd = match.at + match.length;
  const std::size_t start =
      characterStart(written, codePointsBack(written, match.at, kSnippetContext));
  const std::size_t end =
      characterEnd(written, codePointsForward(written, matchEnd, kSnippetContext));
  Snippet snippet;
  if (start > 0) snippet.before = kEllipsis;
  snippet.before += collapseSpace(written.substr(start, match.at - start));
  snippet.match = collapseSpace(written.substr(match.at, match.length));
  snippet.after = collapseSpace(written.substr(matchEnd, end - matchEnd));
  if (end < written.size()) snippet.after += kEllipsis;
  return snippet;
}

}  // namespace oak
