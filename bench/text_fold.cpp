// Folding a long chapter for matching, and counting a word in it, against
// the plain passes over the same bytes: lower-casing ASCII, and a substring
// scan of the lower-cased text. Interleaved round by round.
//
//   build/bench/bench_text_fold [--rounds N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "search/text_match.h"
#include "support/prose.h"
#include "timing.h"

namespace {

using namespace oak::bench;

constexpr int kWords = 1'000'000;  // about 6 MB
constexpr std::string_view kWord = "lantern";

std::size_t scanCount(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + word.size())) {
    ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 21;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::atoi(argv[2]);
  std::mt19937 rng(7);
  const std::string text = prose(rng, kWords);
  oak::ensureUnicodeLibrary();

  std::vector<double> lower, fold, scan, find, foldRatio, findRatio;
  for (int round = 0; round < rounds; ++round) {
    std::string lowered;
    oak::FoldedText folded;
    auto timeLower = [&] { lower.push_back(timed([&] { lowered = oak::lowerASCII(text); })); };
    auto timeFold = [&] {
      fold.push_back(timed([&] { folded = oak::FoldedText::fold(text, {}); }));
    };
    inTurn(round, timeLower, timeFold);
    const oak::Needle needle = oak::Needle::make(kWord, {});
    std::size_t plain = 0, matched = 0;
    auto timeScan = [&] { scan.push_back(timed([&] { plain = scanCount(lowered, kWord); })); };
    auto timeFind = [&] {
      find.push_back(timed([&] { matched = oak::countAll(text, folded, needle); }));
    };
    inTurn(round, timeScan, timeFind);
    if (plain != matched) {
      std::fprintf(stderr, "counts differ: %zu plain, %zu matched\n", plain, matched);
      return 1;
    }
    foldRatio.push_back(fold.back() / lower.back());
    findRatio.push_back(find.back() / scan.back());
  }
  std::printf("%zu bytes of prose, %d rounds (median ms)\n", text.size(), rounds);
  std::printf("lower-case ASCII  %8.2f   fold  %8.2f   ratio %.2f\n", median(lower), median(fold),
              median(foldRatio));
  std::printf("substring scan    %8.2f   count %8.2f   ratio %.2f\n", median(scan), median(find),
              median(findRatio));
  return 0;
}
