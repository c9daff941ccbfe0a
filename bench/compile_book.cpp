// The compile of a long book, for bench/compile.sh, which times it against
// other programs making the same formats from the same Markdown.
//
//   build/bench/bench_compile_book generate DIR
//       a 1,000,000-word book of 200 chapters in DIR/book, and the same text
//       as one Markdown file, DIR/book.md
//   build/bench/bench_compile_book compile BOOK FORMAT OUT
//       prints "<milliseconds> <peak resident growth in KiB>"
#include "compile/compile_book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "store/project.h"
#include "support/prose.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;
using namespace oak::bench;

constexpr int kChapters = 200;
constexpr int kChapterWords = 5000;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Prose as the editor writes it (one paragraph a line), some words in
// italics and bold so the inline reading has work to do.
std::string chapterBody(std::mt19937& rng) {
  std::string text = prose(rng, kChapterWords);
  text = replaced(text, "\n\n", "\n");
  text = replaced(text, " river ", " *river* ");
  return replaced(text, " stone ", " **stone** ");
}

int generate(const fs::path& folder) {
  const fs::path book = folder / "book";
  oak::ProjectMeta meta = oak::newProjectMeta("A Benchmark Book of Rivers");
  meta.author = "Ada Quill";
  if (auto made = oak::scaffoldProject(book, meta); !made) {
    std::fprintf(stderr, "%s\n", made.error().message.c_str());
    return 1;
  }
  fs::remove(book / "manuscript" / "chapter-01.md");
  std::ofstream joined(folder / "book.md", std::ios::binary);
  std::mt19937 rng(11);
  for (int i = 1; i <= kChapters; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "chapter-%03d.md", i);
    const std::string title = "# Chapter " + std::to_string(i) + "\n\n";
    const std::string body = chapterBody(rng);
    std::ofstream(book / "manuscript" / name, std::ios::binary) << title << body;
    joined << title << replaced(body, "\n", "\n\n") << "\n";
  }
  std::printf("%d chapters, %d words\n", kChapters, kChapters * kChapterWords);
  return 0;
}

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

int compile(const std::string& book, const std::string& format, const std::string& out) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = statusKiB("VmRSS:");
  oak::compile::CompileSettings settings;
  settings.format = format;
  oak::Progress progress;
  oak::Result<oak::compile::CompileOutcome> outcome;
  const double ms =
      timed([&] { outcome = oak::compile::compileBookTo(progress, book, settings, out); });
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().message.c_str());
    return 1;
  }
  std::printf("%.0f %ld\n", ms, statusKiB("VmHWM:") - before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "generate" && argc == 3) return generate(argv[2]);
  if (command == "compile" && argc == 5) return compile(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: %s generate DIR | compile BOOK FORMAT OUT\n", argv[0]);
  return 2;
}
