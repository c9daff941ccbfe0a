// Replacing one name in 2,000 places across 200 chapters, against writing
// the same 200 new texts with writeFileAtomic, in one process, round by
// round.
//
//   build/bench/bench_replace [--rounds N] [--folder DIR]
//
// The book (200 chapters of about 5,000 words, each naming "Anna" ten
// times) is generated in a temporary folder below DIR (default: the
// system's temporary folder) and removed afterwards. Rounds rename Anna to
// Mia and back in turn. The last rounds run with version history on, where
// the replace first saves a version of the book; they are shown apart.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "app/app.h"
#include "history/git_history.h"
#include "search/book_replace.h"
#include "store/files.h"
#include "store/project.h"
#include "support/app_services.h"
#include "support/prose.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;
using namespace oak::bench;

constexpr int kChapters = 200;
constexpr int kNamesPerChapter = 10;
constexpr int kWordsBetweenNames = 500;

template <class T>
T must(oak::Result<T> result) {
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().message.c_str());
    std::exit(1);
  }
  return std::move(*result);
}

void must(const oak::Status& status) {
  if (!status) {
    std::fprintf(stderr, "%s\n", status.error().message.c_str());
    std::exit(1);
  }
}

std::vector<fs::path> generate(const fs::path& book) {
  std::mt19937 rng(11);
  must(oak::scaffoldProject(book, oak::newProjectMeta("Bench")));
  std::vector<fs::path> files;
  for (int i = 1; i <= kChapters; ++i) {
    std::string text = "# Chapter " + std::to_string(i) + "\n\n";
    for (int n = 0; n < kNamesPerChapter; ++n) text += prose(rng, kWordsBetweenNames) + "Anna ";
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%03d.md", i);
    files.push_back(book / "manuscript" / name);
    must(oak::writeFileAtomic(files.back(), text));
  }
  fs::remove(book / "manuscript" / "chapter-01.md");
  return files;
}

struct Round {
  double preview = 0, replace = 0, write = 0;
};

Round runRound(oak::App& app, const fs::path& book, const std::vector<fs::path>& files,
               const char* from, const char* to) {
  const std::string path = book.string();
  Round round;
  oak::ReplacePreview preview;
  round.preview = timed([&] { preview = must(oak::previewReplace(path, from, to, {})); });
  if (preview.matches != kChapters * kNamesPerChapter) {
    std::fprintf(stderr, "found %lld matches\n", static_cast<long long>(preview.matches));
    std::exit(1);
  }
  std::vector<oak::ReplaceChoice> choices;
  for (const oak::PreviewDocument& doc : preview.documents) {
    choices.push_back({doc.ref, doc.stamp, {}});
  }
  round.replace =
      timed([&] { must(oak::replaceInBook(app.services(), path, from, to, {}, choices)); });
  // The least the replace must do: write the same new texts. It cannot go
  // first, as it would leave the replace nothing to do.
  std::vector<std::string> texts;
  for (const fs::path& file : files) texts.push_back(must(oak::readFile(file)));
  round.write = timed([&] {
    for (std::size_t i = 0; i < files.size(); ++i) must(oak::writeFileAtomic(files[i], texts[i]));
  });
  return round;
}

void report(const char* label, const std::vector<Round>& rounds) {
  std::vector<double> previews, replaces, writes, ratios, withPreview;
  for (const Round& r : rounds) {
    previews.push_back(r.preview);
    replaces.push_back(r.replace);
    writes.push_back(r.write);
    ratios.push_back(r.replace / r.write);
    withPreview.push_back((r.preview + r.replace) / r.write);
  }
  std::printf("%s, %zu rounds\n", label, rounds.size());
  std::printf("  write the 200 new texts:   median %.1f ms, best %.1f ms\n", median(writes),
              *std::min_element(writes.begin(), writes.end()));
  std::printf("  preview:                   median %.1f ms\n", median(previews));
  std::printf("  replace:                   median %.1f ms, best %.1f ms\n", median(replaces),
              *std::min_element(replaces.begin(), replaces.end()));
  std::printf("  ratio replace / write:     %.2fx (target <= 3x)\n", median(ratios));
  std::printf("  ratio (preview + replace): %.2fx\n", median(withPreview));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 10;
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(2, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--folder") == 0) base = argv[i + 1];
  }
  std::string pattern = (base / "oakscribe-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path book = fs::path(pattern) / "book";
  const std::vector<fs::path> files = generate(book);
  oak::App app{oak::test::testFacilities()};

  std::vector<Round> plain, history;
  for (int r = 0; r < rounds; ++r) {
    plain.push_back(runRound(app, book, files, r % 2 ? "Mia" : "Anna", r % 2 ? "Anna" : "Mia"));
  }
  must(oak::gitInit(app.services(), book.string()));
  for (int r = 0; r < std::max(2, rounds / 2); ++r) {
    history.push_back(runRound(app, book, files, r % 2 ? "Mia" : "Anna", r % 2 ? "Anna" : "Mia"));
  }

  std::printf("book: %d chapters of about %d words, \"Anna\" %d times in each, in %s\n", kChapters,
              kNamesPerChapter * kWordsBetweenNames, kNamesPerChapter, base.c_str());
  report("without version history", plain);
  report("with version history (a version saved before each replace)", history);

  fs::remove_all(pattern);
  return 0;
}
