// Switching a 1,000-document manuscript between Markdown and plain text,
// against reading and rewriting the same files once, in one process, round
// by round.
//
//   build/bench/bench_format_switch [--rounds N] [--folder DIR]
//
// The book (300 chapters, 700 scenes of about 1,000 words, order.json and an
// outline naming every scene) is generated in a temporary folder below DIR
// (default: the system's temporary folder) and removed afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "documents/manuscript.h"
#include "documents/manuscript_order.h"
#include "store/files.h"
#include "support/app_services.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;
using namespace oak::bench;

constexpr int kChapters = 300;
constexpr int kScenes = 700;
constexpr int kWordsPerDoc = 1000;

std::string body(int seed) {
  static const char* sentences[] = {
      "The ferry left before the rain, and nobody on the quay said a word. ",
      "She counted the lanterns twice — once for luck, once for the road. ",
      "“Not tonight,” he said, folding the map along its oldest crease. ",
      "Salt had crept into the hinges of every window on the street. ",
  };
  std::string out;
  for (int words = 0, i = seed; words < kWordsPerDoc; ++i) {
    out += sentences[i % 4];
    words += 12;
    if (i % 5 == 4) out += "\n\n";
  }
  return out + "\n";
}

struct Book {
  fs::path folder;
  std::vector<fs::path> stems;  // each document's path without its extension
};

void must(const oak::Status& status) {
  if (!status) {
    std::fprintf(stderr, "%s\n", status.error().message.c_str());
    std::exit(1);
  }
}

Book generate(const fs::path& folder) {
  Book book{folder, {}};
  fs::create_directories(folder / "manuscript" / "scenes");
  oak::ProjectMeta meta;
  meta.name = "Bench";
  meta.focus = oak::FocusSettings{};
  meta.manuscriptFormat = "md";
  must(oak::writeJSON(folder / "project.json", oak::Json(meta)));
  oak::ManuscriptOrder order{std::vector<std::string>{}, std::vector<std::string>{},
                             std::vector<oak::ManuscriptPart>{}};
  oak::Json nodes = oak::Json::array();
  for (int i = 1; i <= kChapters + kScenes; ++i) {
    bool chapter = i <= kChapters;
    std::string name = (chapter ? "chapter-" : "scene-") + std::to_string(i) + ".md";
    fs::path file = folder / "manuscript" / (chapter ? "" : "scenes") / name;
    must(oak::writeFileAtomic(file, "# Document " + std::to_string(i) + "\n\n" + body(i)));
    book.stems.push_back(file.parent_path() / file.stem());
    (chapter ? *order.chapters : *order.scenes).push_back(name);
    if (!chapter) nodes.push_back({{"id", std::to_string(i)}, {"kind", "scene"}, {"file", name}});
  }
  must(oak::writeManuscriptOrder(folder, order));
  oak::Json outline = oak::Json::object();
  outline["version"] = 1;
  outline["outlines"] = oak::Json::array({oak::Json{{"nodes", nodes}}});
  must(oak::writeJSON(folder / "outline.json", outline));
  return book;
}

// The least a switch must do: read every document and write it again.
void rewriteOnce(const Book& book, const char* format) {
  for (const fs::path& stem : book.stems) {
    fs::path file = stem;
    file += std::string(".") + format;
    auto text = oak::readFile(file);
    if (!text) {
      std::fprintf(stderr, "%s\n", text.error().message.c_str());
      std::exit(1);
    }
    must(oak::writeFileAtomic(file, *text));
  }
}

void switchTo(oak::App& app, const Book& book, const char* format) {
  oak::Progress unwatched;
  auto saved = setManuscriptFormat(app.services(), unwatched, book.folder.string(), format);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 12;
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--folder") == 0) base = argv[i + 1];
  }
  std::string pattern = (base / "oakscribe-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  Book book = generate(pattern);
  oak::App app{oak::test::testFacilities()};

  // Each round switches the book once (to plain text on even rounds, back
  // on odd ones) and rewrites the files it then holds once; which of the
  // two goes first alternates every two rounds, so neither always finds the
  // cache warmer and both directions run in both positions.
  std::vector<double> once, switches, ratios;
  for (int r = 0; r < rounds; ++r) {
    const char* from = r % 2 ? "txt" : "md";
    const char* to = r % 2 ? "md" : "txt";
    double rewrite = 0, switched = 0;
    auto doRewrite = [&](const char* held) { rewrite = timed([&] { rewriteOnce(book, held); }); };
    auto doSwitch = [&] { switched = timed([&] { switchTo(app, book, to); }); };
    if ((r / 2) % 2) {
      doRewrite(from);
      doSwitch();
    } else {
      doSwitch();
      doRewrite(to);
    }
    once.push_back(rewrite);
    switches.push_back(switched);
    ratios.push_back(switched / rewrite);
  }

  std::printf("book: %zu documents of about %d words in %s, %d rounds\n", book.stems.size(),
              kWordsPerDoc, base.c_str(), rounds);
  std::printf("read + write every file once:  median %.1f ms, best %.1f ms\n", median(once),
              *std::min_element(once.begin(), once.end()));
  std::printf("switch the manuscript once:    median %.1f ms, best %.1f ms\n", median(switches),
              *std::min_element(switches.begin(), switches.end()));
  std::printf("ratio (median of rounds):      %.2fx (target <= 2x)\n", median(ratios));

  fs::remove_all(book.folder);
  return 0;
}
