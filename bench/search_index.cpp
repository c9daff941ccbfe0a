// The book's search index against the plain passes over the same bytes, in
// one process, taking turns round by round:
//   (a) a raw read of every file against IndexBook from cold (and against
//       IndexBook with the first SearchBook, which folds the texts);
//   (b) IndexBook with nothing changed against the raw read;
//   (c) SearchBook against std::string_view::find over the same texts in
//       memory, for a word found often and for one found nowhere.
//
//   build/bench/bench_search_index [--rounds N]
//
// Generates a book of 300 chapters (about 1,000,000 words) and a few boards
// in a temporary folder that is removed afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

#include "search/book_search.h"
#include "store/files.h"
#include "store/project.h"
#include "support/prose.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;
using namespace oak::bench;

// Measures the search index against plain passes over the same bytes: indexing against reading the
// files, and searching against a substring scan in memory. generate builds a book of chapters,
// cards, characters, codex entries and notes, and main reads it once into memory for the scans.
// Within a round the order matters, because each step relies on the state of the index that the
// step before left behind. Ratios are taken round by round and report prints their medians.
constexpr int kChapters = 300;
constexpr int kChapterWords = 3334;
constexpr int kCards = 200;
constexpr int kEntries = 50;
constexpr int kNotes = 100;

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Makes prose fit between the quotes of a JSON string by turning newlines into spaces and dropping
// double quotes. Nothing is escaped, so the prose must hold no backslashes or other control
// characters.
std::string jsonText(std::mt19937& rng, int words) {
  std::string text = prose(rng, words);
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::erase(text, '"');
  return text;
}

// The project is scaffolded first because write opens files but creates no folders. words counts
// chapter prose only, 300 * 3334 = 1,000,200; the text on cards, entries and notes comes on top.
void generate(const fs::path& book, long& words) {
  std::mt19937 rng(11);
  if (!oak::scaffoldProject(book, oak::newProjectMeta("Bench"))) std::exit(1);
  words = 0;
  for (int i = 1; i <= kChapters; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%03d.md", i);
    write(book / "manuscript" / name,
          "# Chapter " + std::to_string(i) + "\n\n" + prose(rng, kChapterWords));
    words += kChapterWords;
  }
  std::string cards;
  for (int i = 0; i < kCards; ++i) {
    // The comma goes before every card but the first, which keeps the array valid. The first card
    // starts {"id": "n0", "kind": "point", "title": "Beat 0".
    cards += (i ? "," : "") + std::string(R"({"id": "n)") + std::to_string(i) +
             R"(", "kind": "point", "title": "Beat )" + std::to_string(i) + R"(", "note": ")" +
             jsonText(rng, 30) + "\"}";
  }
  write(book / "outline.json",
        R"({"outlines": [{"id": "o", "name": "Main", "nodes": [)" + cards + "], \"groups\": []}]}");
  // Each turn writes two files, a character and a codex entry, so the loop adds 100 small files to
  // the book.
  for (int i = 0; i < kEntries; ++i) {
    write(
        book / "characters" / ("character-" + std::to_string(i) + ".json"),
        R"({"name": "Person )" + std::to_string(i) + R"(", "bio": ")" + jsonText(rng, 200) + "\"}");
    write(book / "worldbuilding" / "codex" / ("entry-" + std::to_string(i) + ".json"),
          R"({"title": "Place )" + std::to_string(i) + R"(", "body": ")" + jsonText(rng, 200) +
              "\"}");
  }
  std::string notes;
  for (int i = 0; i < kNotes; ++i) {
    notes += (i ? "," : "") + std::string(R"({"id": "note)") + std::to_string(i) +
             R"(", "text": ")" + jsonText(rng, 20) + "\"}";
  }
  write(book / "noteboard.json", R"({"notes": [)" + notes + "]}");
}

// Every regular file below the book, read whole: the least any index must do.
std::vector<std::string> readEverything(const fs::path& book) {
  std::vector<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(book)) {
    if (entry.is_regular_file()) texts.push_back(oak::readFile(entry.path()).value());
  }
  return texts;
}

// Counts exact, case-sensitive matches that don't overlap, inside longer words too: "river" is
// found in "rivers". word must not be empty, or the position would never move on and the loop
// would not end.
std::size_t plainScan(const std::vector<std::string>& texts, std::string_view word) {
  std::size_t count = 0;
  for (const std::string& text : texts) {
    const std::string_view view = text;
    for (std::size_t at = view.find(word); at != std::string_view::npos;
         at = view.find(word, at + word.size())) {
      ++count;
    }
  }
  return count;
}

// Keeps the plain scans from being optimised away.
volatile std::size_t seen = 0;

oak::SearchResults searchFor(const std::string& book, const std::string& query) {
  return oak::searchBook(book, query, {}).value();
}

// Three other books take the index's places, so the next use of `book`
// starts from nothing.
void forgetIndex(const std::vector<fs::path>& others) {
  // Must run outside the timed sections, since it does real indexing work of its own.
  for (const fs::path& other : others) (void)oak::indexBook(other.string()).value();
}

// The ratio is the median of the rounds' ratios, not the quotient of the two medians shown. With
// 10, 20, 30 ms against 10, 5, 30 ms the medians are 20 and 10, yet the ratios 1, 4, 1 give 1.00x.
void report(const char* what, const std::vector<double>& mine, const char* against,
            const std::vector<double>& theirs, const std::vector<double>& ratios,
            const char* target) {
  std::printf("%-38s median %8.2f ms   %-22s median %8.2f ms   ratio %6.2fx  %s\n", what,
              median(mine), against, median(theirs), median(ratios), target);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::string pattern = (fs::temp_directory_path() / "oakscribe-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path book = root / "book";
  long words = 0;
  generate(book, words);
  std::vector<fs::path> others;
  // forgetIndex counts on these three to push the book out of the index, so the number has to
  // match what the index keeps.
  for (int i = 0; i < 3; ++i) {
    others.push_back(root / ("other-" + std::to_string(i)));
    if (!oak::scaffoldProject(others.back(), oak::newProjectMeta("Other"))) return 1;
  }

  // Kept for the whole run: the scans in (c) search these texts, so they never touch the disk.
  const std::vector<std::string> texts = readEverything(book);  // warms the page cache
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  const oak::IndexCounts counts = oak::indexBook(book.string()).value();
  const std::string often = "river", nowhere = "zebra";
  const oak::SearchResults found = searchFor(book.string(), often);
  // Checks that both sides of (c) do the same job. A difference is printed to stderr and the run
  // goes on.
  if (found.matches != plainScan(texts, often)) {
    std::fprintf(stderr, "the index finds %zu of \"%s\", a plain scan %zu\n", found.matches,
                 often.c_str(), plainScan(texts, often));
  }

  std::vector<double> reads, colds, coldRatios, opens, openRatios, warms, warmRatios;
  std::vector<double> scansOften, searchesOften, oftenRatios, scansNowhere, searchesNowhere,
      nowhereRatios;
  for (int r = 0; r < rounds; ++r) {
    double read = 0, cold = 0, open = 0, warm = 0;
    // The round before, or the check above, left the book indexed. The raw read doesn't touch the
    // index, so the cold run starts from nothing whichever of the two goes first.
    forgetIndex(others);
    inTurn(
        r, [&] { read = timed([&] { readEverything(book); }); },
        [&] { cold = timed([&] { (void)oak::indexBook(book.string()).value(); }); });
    // The cold run has just put the book back, so it must be pushed out again for the first search
    // to find nothing prepared.
    forgetIndex(others);
    open = timed([&] {
      (void)oak::indexBook(book.string()).value();
      searchFor(book.string(), often);
    });
    // Has to follow the step above with no forgetIndex between them: the book is indexed and no
    // file has changed, so this is the cost of finding that out.
    warm = timed([&] { (void)oak::indexBook(book.string()).value(); });
    reads.push_back(read);
    colds.push_back(cold);
    coldRatios.push_back(cold / read);
    opens.push_back(open);
    // Cold, open and warm are all divided by the same raw read of this round.
    openRatios.push_back(open / read);
    warms.push_back(warm);
    warmRatios.push_back(warm / read);

    // std::tie makes tuples of references, so the push_backs below reach the vectors declared
    // outside the loop, even through const auto&.
    for (const auto& [word, scans, searches, ratios] :
         {std::tie(often, scansOften, searchesOften, oftenRatios),
          std::tie(nowhere, scansNowhere, searchesNowhere, nowhereRatios)}) {
      double scan = 0, search = 0;
      // The texts were already folded by the search inside open, so this times searching alone.
      // Adding to the volatile seen gives the scan's count a use.
      inTurn(
          r, [&] { scan = timed([&] { seen = seen + plainScan(texts, word); }); },
          [&] { search = timed([&] { searchFor(book.string(), word); }); });
      scans.push_back(scan);
      searches.push_back(search);
      ratios.push_back(search / scan);
    }
  }

  std::printf(
      "book: %d chapters, %ld words, %zu files, %.1f MB; index: %zu records from %zu "
      "files; \"%s\" %zu matches; %d rounds\n",
      kChapters, words, texts.size(), bytes / 1e6, counts.records, counts.files, often.c_str(),
      found.matches, rounds);
  report("(a) IndexBook from cold", colds, "raw read", reads, coldRatios, "");
  report("(a) IndexBook + first SearchBook", opens, "raw read", reads, openRatios,
         "(panel target <= 10x, end to end)");
  // Below 1 means that checking an unchanged book costs less than reading it.
  report("(b) IndexBook, nothing changed", warms, "raw read", reads, warmRatios, "(target <= 1x)");
  report("(c) SearchBook \"river\"", searchesOften, "string_view::find", scansOften, oftenRatios,
         "(target <= 2x with the bridge)");
  report("(c) SearchBook \"zebra\" (no match)", searchesNowhere, "string_view::find", scansNowhere,
         nowhereRatios, "(target <= 2x with the bridge)");

  // root holds the book and the three other projects, so one call clears them all.
  fs::remove_all(root);
  return 0;
}
