#include "support/prose.h"

#include <iterator>

namespace oak::bench {

std::string prose(std::mt19937& rng, int words) {
  static const char* vocabulary[] = {
      "the",   "river", "lantern", "and",    "she",   "was",    "walking", "toward",
      "a",     "night", "of",      "rain",   "café",  "naïve",  "ferry",   "stone",
      "quiet", "in",    "him",     "“yes,”", "door",  "said",   "—",       "morning",
      "could", "not",   "salt",    "glass",  "after", "window", "bridge",  "Ödön"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(vocabulary) - 1);
  std::uniform_int_distribution<int> sentence(6, 22), paragraph(3, 7);
  std::string out;
  int inSentence = sentence(rng), inParagraph = paragraph(rng);
  for (int w = 0; w < words; ++w) {
    out += vocabulary[pick(rng)];
    if (--inSentence > 0) {
      out += ' ';
      continue;
    }
    inSentence = sentence(rng);
    out += --inParagraph > 0 ? ". " : ".\n\n";
    if (inParagraph == 0) inParagraph = paragraph(rng);
  }
  out += '\n';
  return out;
}

}  // namespace oak::bench
