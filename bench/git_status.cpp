// GitStatus on a project of 1,000 files and 5,000 versions whose branch
// tracks a remote branch, side by side with what `git` itself runs for the
// same answer: `git status --porcelain` and
// `git rev-list --left-right --count main...origin/main`.
#include <benchmark/benchmark.h>
#include <git2.h>

#include <iostream>
#include <map>

#include "app/app.h"
#include "history/credential_store.h"
#include "history/git_history.h"
#include "history/git_repo.h"
#include "support/app_services.h"
#include "support/git_corpus.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Corpus {
  oak::test::TempDir temp;
  fs::path home = temp / "home";
  fs::path project = temp / "book";
  Corpus() {
    fs::create_directories(home);
    oak::bench::makeGitCorpus(project, home);
    oak::ensureGitLibrary();
    for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL,
                      GIT_CONFIG_LEVEL_PROGRAMDATA}) {
      git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, home.c_str());
    }
  }
};

Corpus& corpus() {
  static Corpus c;
  return c;
}

void GitStatusInProcess(benchmark::State& state) {
  oak::App app{oak::test::testFacilities()};
  for (auto _ : state) {
    auto status = gitStatus(app.services(), corpus().project.string());
    if (!status || status->ahead != 10 || status->behind != 5 || status->changeCount != 5) {
      state.SkipWithError("unexpected status");
    }
    benchmark::DoNotOptimize(status);
  }
}

void GitCommandLine(benchmark::State& state) {
  for (auto _ : state) {
    std::string changes =
        oak::test::git(corpus().home, corpus().project, {"status", "--porcelain"});
    std::string counts =
        oak::test::git(corpus().home, corpus().project,
                       {"rev-list", "--left-right", "--count", "main...origin/main"});
    if (counts != "10\t5\n") state.SkipWithError("unexpected counts");
    benchmark::DoNotOptimize(changes);
  }
}

BENCHMARK(GitStatusInProcess)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(GitCommandLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then GitStatus as a multiple of the git commands.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions, the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double ours = times_["GitStatusInProcess"], theirs = times_["GitCommandLine"];
    if (ours > 0 && theirs > 0) {
      std::cout << "GitStatus / (git status + git rev-list): " << ours / theirs
                << "x (target <= 2x)" << std::endl;
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  corpus();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
