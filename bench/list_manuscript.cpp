// Listing a whole manuscript (ListChapters + ListScenes) against just
// reading the same files, in one process, interleaved round by round.
//
//   build/bench/bench_list_manuscript [--rounds N]
//
// Generates a book of 200 chapters and 300 scenes, about 1,000,000 words,
// with an order.json, in a temporary folder that is removed afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "documents/manuscript.h"
#include "documents/manuscript_order.h"
#include "store/files.h"
#include "support/prose.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;
using namespace oak::bench;

// Times the listing of a generated manuscript against a plain read of the same files. generate
// writes the documents and a deliberately disordered order.json, then main checks that the listing
// finds every document before it measures anything. Each round times both passes and keeps their
// ratio, and the medians are printed at the end. The book stays unchanged through the rounds, so
// all of them do the same work.
constexpr int kChapters = 200;
constexpr int kScenes = 300;
constexpr int kChapterWords = 3000;
// Chosen to round the book out to a million words: 200 * 3000 + 300 * 1334 = 1,000,200.
constexpr int kSceneWords = 1334;

// The temporary stream closes at the end of the statement, so the file is complete before anyone
// reads it.
void writeDoc(const fs::path& file, const std::string& title, const std::string& body) {
  std::ofstream(file, std::ios::binary) << "# " << title << "\n\n" << body;
}

// The fixed seed gives the same prose on every run, so that runs can be compared. totalWords is
// reset here and counts the words asked of prose, without the titles.
std::vector<fs::path> generate(const fs::path& book, long& totalWords) {
  std::mt19937 rng(7);
  fs::create_directories(book / "manuscript" / "scenes");
  // All three lists are given empty vectors because the loops below reach into them through ->.
  oak::ManuscriptOrder order{std::vector<std::string>{}, std::vector<std::string>{},
                             std::vector<oak::ManuscriptPart>{}};
  std::vector<fs::path> files;
  totalWords = 0;
  for (int i = 1; i <= kChapters; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%03d.md", i);
    writeDoc(book / "manuscript" / name, "Chapter " + std::to_string(i), prose(rng, kChapterWords));
    files.push_back(book / "manuscript" / name);
    order.chapters->insert(order.chapters->begin(), name);  // the writer's order: reversed
    // Starts a part at chapters 1, 21, 41 and so on up to 181, ten in all, each tied to the file
    // name of its first chapter.
    if (i % 20 == 1) order.parts->push_back({"p" + std::to_string(i), "Part", name});
    totalWords += kChapterWords;
  }
  for (int i = 1; i <= kScenes; ++i) {
    std::string name = "scene-" + std::to_string(i) + ".md";
    writeDoc(book / "manuscript" / "scenes" / name, "Scene " + std::to_string(i),
             prose(rng, kSceneWords));
    files.push_back(book / "manuscript" / "scenes" / name);
    order.scenes->push_back(name);
    totalWords += kSceneWords;
  }
  // Shuffled after the last prose is drawn, so the shuffle has no effect on the texts.
  std::shuffle(order.scenes->begin(), order.scenes->end(), rng);
  if (auto written = oak::writeManuscriptOrder(book, order); !written) {
    std::fprintf(stderr, "%s\n", written.error().message.c_str());
    std::exit(1);
  }
  return files;
}

// The least any listing must do: find the documents and read each whole.
std::size_t readEverything(const fs::path& book) {
  std::size_t bytes = 0;
  for (const fs::path& folder : {book / "manuscript", book / "manuscript" / "scenes"}) {
    // This iterator does not descend, so scenes is walked as a folder of its own and skipped as an
    // entry of manuscript.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.is_directory() || entry.path().extension() != ".md") continue;
      bytes += oak::readFile(entry.path()).value().size();
    }
  }
  return bytes;
}

std::size_t listEverything(const std::string& book) {
  return oak::listChapters(book).value().size() + oak::listScenes(book).value().size();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 41;
  for (int i = 1; i + 1 < argc; ++i) {
    // atoi gives 0 for text that is no number; at least one round is needed, as the report takes
    // the smallest element of each list.
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::string pattern = (fs::temp_directory_path() / "oakscribe-bench-XXXXXX").string();
  // mkdtemp writes the real name over the X's, so pattern must be a mutable string.
  if (!mkdtemp(pattern.data())) return 1;
  fs::path book = pattern;
  long words = 0;
  std::vector<fs::path> files = generate(book, words);

  std::size_t bytes = readEverything(book);  // warm the page cache
  std::size_t listed = listEverything(book.string());
  // A listing that dropped documents would look fast, so a wrong count ends the run.
  if (listed != files.size()) {
    std::fprintf(stderr, "listed %zu of %zu documents\n", listed, files.size());
    return 1;
  }

  std::vector<double> reads, lists, ratios;
  for (int r = 0; r < rounds; ++r) {
    double read = 0, list = 0;
    auto doRead = [&] { read = timed([&] { readEverything(book); }); };
    auto doList = [&] { list = timed([&] { listEverything(book.string()); }); };
    inTurn(r, doList, doRead);
    reads.push_back(read);
    lists.push_back(list);
    // Dividing within the round lets a slow spell of the machine weigh on both sides: 26 ms over
    // 20 ms gives 1.3.
    ratios.push_back(list / read);
  }

  std::printf("book: %zu documents, %ld words, %.1f MB, %d rounds\n", files.size(), words,
              bytes / 1e6, rounds);
  std::printf("read the files:             median %.2f ms, best %.2f ms\n", median(reads),
              *std::min_element(reads.begin(), reads.end()));
  std::printf("ListChapters + ListScenes:  median %.2f ms, best %.2f ms\n", median(lists),
              *std::min_element(lists.begin(), lists.end()));
  std::printf("ratio (median of rounds):   %.2fx (target <= 1.5x)\n", median(ratios));

  fs::remove_all(book);
  return 0;
}
