/*
 * Compiles a test project with a writer that only notes what it is given, so the steps around a
 * format are tested without any format: chapter order, book information, font choice, progress,
 * cancelling and what happens to the target. Most tests call compileBookTo with a known target
 * through compileTo; the last calls compileBook, which asks for the target in a dialog. A writer
 * belongs to the compile that made it, so what a test sets beforehand or reads afterwards lives in
 * the fixture's log.
 */
#include "compile/compile_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "store/project.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"
#include "support/scoped_env.h"

namespace oak::compile {
namespace {

using test::readText;
using test::writeText;

// Writes one line per chapter: its part, title and block count, so a test
// sees what reached the writer and in which order. Fails on request.
class FakeWriter final : public FormatWriter {
 public:
  struct Log {
    BookInfo info;
    // Chapter indexes start at 0, so -1 matches none and the writer does not fail.
    int failAtChapter = -1;
  };
  explicit FakeWriter(Log& log) : log_(log) {}

  Status begin(const BookInfo& info, const fs::path& out) override {
    log_.info = info;
    out_.open(out, std::ios::trunc);
    out_ << info.title << "\n";
    return {};
  }
  Status chapter(const Chapter& chapter) override {
    // The chapters before this one are already in the file, so a failure leaves a half-written
    // output behind for the compile to deal with.
    if (chapter.index == log_.failAtChapter) return fail("no space left on the device");
    out_ << chapter.index << "|" << chapter.part << "|" << chapter.title << "|"
         << chapter.blocks.size() << "\n";
    return {};
  }
  Status finish() override {
    out_ << "end\n";
    // Closing here puts the whole text in the file before finish returns, without waiting for the
    // destructor.
    out_.close();
    return {};
  }

 private:
  Log& log_;
  std::ofstream out_;
};

class CompileBookTest : public test::ProjectTest {
 protected:
  CompileBookTest() {
    // Keeps the configuration folder inside the test's own, so the settings of whoever runs the
    // tests have no effect.
    xdg.set((tmp / "config").string());
    // Without the chapter a new project starts with, each test begins with an empty manuscript;
    // the counts of 0 and 2 chapters below depend on it.
    fs::remove(file("manuscript/chapter-01.md"));
    ProjectMeta meta = newProjectMeta("The Long Road Home");
    meta.author = "Mary Ann Evans";
    EXPECT_TRUE(saveProjectMeta(path, meta));
  }

  WriterMaker fake() {
    // Each call makes a new writer, all on the same log. The maker holds this, so it must not
    // outlive the fixture.
    return [this](const std::string&) { return std::make_unique<FakeWriter>(log); };
  }

  Result<CompileOutcome> compileTo(const fs::path& target, Progress& progress,
                                   CompileSettings settings = {}) {
    return compileBookTo(progress, path, settings, target, fake());
  }

  Result<CompileOutcome> compileTo(const fs::path& target, CompileSettings settings = {}) {
    Progress unwatched;
    return compileTo(target, unwatched, std::move(settings));
  }

  // The order file puts b.md before a.md, so a listing by name would give a visibly wrong result.
  // The part's label has spaces around it that must not reach the writer, and a.md has no heading,
  // so its title arrives empty.
  void writeTwoChapters() {
    writeText(file("manuscript/b.md"), "# Second\n\nOne *line*.\n***\nTwo.\n");
    writeText(file("manuscript/a.md"), "No title, just prose.\n");
    writeText(file("manuscript/order.json"),
              R"({"chapters": ["b.md", "a.md"],
                  "parts": [{"id": "p", "label": " Part One ", "before": "b.md"}]})");
  }

  test::ScopedEnv xdg{"XDG_CONFIG_HOME"};
  FakeWriter::Log log;
};

TEST_F(CompileBookTest, HandsTheChaptersInOrderToTheWriter) {
  writeTwoChapters();
  // A link that leads out of the project must not be read as a chapter: the count stays at 2.
  ASSERT_EQ(::symlink("/etc/passwd", file("manuscript/z.md").c_str()), 0);
  const fs::path target = tmp / "out.docx";
  auto outcome = compileTo(target);
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(outcome->path, target.string());
  EXPECT_EQ(outcome->message, "Compiled 2 chapters.");
  // Index, part, title and block count: the three blocks of "Second" are its two lines and the
  // break between them. The other chapter starts no part and has no title.
  EXPECT_EQ(readText(target), "The Long Road Home\n0|Part One|Second|3\n1|||1\nend\n");
  EXPECT_THAT(test::tempLeftovers(tmp.path()), testing::IsEmpty());

  const BookInfo& info = log.info;
  EXPECT_EQ(info.author, "Mary Ann Evans");
  EXPECT_EQ(info.surname, "Evans");
  EXPECT_EQ(info.shortTitle, "The Long Road");
  // b.md counts 4 (One, line, the stars, Two) and a.md counts 4; the heading "Second" is left out.
  EXPECT_EQ(info.words, 8);  // "***" too, as the editor counts
  EXPECT_EQ(info.chapterCount, 2);
  EXPECT_EQ(info.font, "Courier Prime");
  EXPECT_EQ(info.preset, Preset::Manuscript);
  // Made once, kept in compile.json for every later compile.
  EXPECT_TRUE(info.identifier.starts_with("urn:uuid:"));
  EXPECT_EQ(readCompileFile(path).identifier, info.identifier);
  ASSERT_TRUE(compileTo(target));
  EXPECT_EQ(log.info.identifier, info.identifier);
}

TEST_F(CompileBookTest, SaysWhenItFellBackToAnotherFont) {
  CompileSettings settings;
  settings.preset = "book";
  // A name that no machine should have forces the fallback. The writer must get the replacement,
  // and the message must name both fonts.
  settings.font = "No Such Font Family";
  auto outcome = compileTo(tmp / "out.pdf", settings);
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(outcome->message,
            "Compiled 0 chapters. The font “No Such Font Family” is not installed, so "
            "“Liberation Serif” was used.");
  EXPECT_EQ(log.info.font, "Liberation Serif");
  EXPECT_EQ(log.info.preset, Preset::Book);
}

TEST_F(CompileBookTest, AnEmptyBookCompiles) {
  auto outcome = compileTo(tmp / "empty.docx");
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(readText(tmp / "empty.docx"), "The Long Road Home\nend\n");
  EXPECT_EQ(log.info.chapterCount, 0);
}

TEST_F(CompileBookTest, ReportsEachChapter) {
  writeTwoChapters();
  std::vector<std::string> labels;
  Progress progress([&](const ProgressReport& report) { labels.push_back(report.label); });
  ASSERT_TRUE(compileTo(tmp / "out.docx", progress));
  // Two chapters give three reports, because the count starts at 0.
  EXPECT_THAT(labels,
              testing::ElementsAre("Compiling… 0 of 2 chapters", "Compiling… 1 of 2 chapters",
                                   "Compiling… 2 of 2 chapters"));
}

// A compile that stops leaves no file, or the earlier one as it was.
TEST_F(CompileBookTest, AStoppedCompileLeavesTheTargetAsItWas) {
  writeTwoChapters();
  const fs::path locked = tmp / "locked";
  fs::create_directories(locked);
  test::openTreeToOthers(tmp.path());
  // Taken away after the tree is opened to others, so that step cannot give the right back.
  fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  enum class Stop { cancel, writerFails, readOnly };
  struct Case {
    const char* name;
    Stop stop;
    fs::path target;
    bool earlierFile;
    std::string error;
  };
  const Case cases[] = {
      {"cancelled, no file before", Stop::cancel, tmp / "new.docx", false, "cancelled"},
      {"cancelled, a file before", Stop::cancel, tmp / "old.docx", true, "cancelled"},
      {"the writer fails", Stop::writerFails, tmp / "old.docx", true,
       "no space left on the device"},
      {"a read-only folder", Stop::readOnly, locked / "out.docx", false,
       "open " + (locked / "out.docx").string() + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.earlierFile) writeText(c.target, "earlier");
    // Index 1 is the second chapter, so one chapter has been written when the failure comes. The
    // log is shared by all cases, so the value is set anew for each.
    log.failAtChapter = c.stop == Stop::writerFails ? 1 : -1;
    // The callback must cancel the very Progress it is being passed to, which has no address to
    // capture yet. The pointer is filled in right after construction and before the compile can
    // report, so it is not followed while null.
    Progress* watching = nullptr;
    Progress progress([&](const ProgressReport& report) {
      // One of the two chapters is done at this point, so the cancel falls in the middle of the
      // work.
      if (c.stop == Stop::cancel && report.done == 1) watching->cancel();
    });
    watching = &progress;
    Result<CompileOutcome> outcome;
    if (c.stop == Stop::readOnly) {
      // Root may write whatever a folder's mode says, so the refusal shows only to an ordinary
      // user. This case stands last: if it has to be skipped, the others have been checked.
      test::OrdinaryUser user;
      if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
      outcome = compileTo(c.target, progress);
    } else {
      outcome = compileTo(c.target, progress);
    }
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, c.error);
    if (c.earlierFile) {
      // The earlier text must survive whole, so the target cannot be opened for writing before the
      // compile has succeeded.
      EXPECT_EQ(readText(c.target), "earlier");
    } else {
      EXPECT_FALSE(fs::exists(c.target));
    }
    EXPECT_THAT(test::tempLeftovers(tmp.path()), testing::IsEmpty());
  }
}

TEST_F(CompileBookTest, AsksWhereTheFileGoes) {
  struct Case {
    const char* format;
    const char* defaultName;
    const char* filterName;
    const char* pattern;
  };
  const Case cases[] = {
      {"docx", "the-long-road-home.docx", "Word document (*.docx)", "*.docx"},
      {"odt", "the-long-road-home.odt", "OpenDocument text (*.odt)", "*.odt"},
      {"epub", "the-long-road-home.epub", "EPUB book (*.epub)", "*.epub"},
      {"pdf", "the-long-road-home.pdf", "PDF document (*.pdf)", "*.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CompileSettings settings;
    settings.format = c.format;
    Progress progress;
    auto cancelled = compileBook(app.services(), progress, path, settings);
    ASSERT_TRUE(cancelled) << cancelled.error().message;
    // A dismissed dialog is a success that holds nothing, so callers must test for the error and
    // for the empty value separately.
    EXPECT_EQ(*cancelled, std::nullopt);
    // Each turn adds a dialog to the list, so the last one belongs to this format.
    ShownDialog shown = shell.shownDialogs().back();
    EXPECT_EQ(shown.kind, "save");
    EXPECT_EQ(shown.title, "Compile");
    EXPECT_EQ(shown.defaultName, c.defaultName);
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(shown.filters[0].name, c.filterName);
    EXPECT_EQ(shown.filters[0].pattern, c.pattern);
  }
  EXPECT_THAT(test::tempLeftovers(tmp.path()), testing::IsEmpty());
  // A compile that goes ahead leaves its identifier in compile.json; four dismissed dialogs must
  // not create that file.
  EXPECT_FALSE(fs::exists(file("compile.json")));
}

}  // namespace
}  // namespace oak::compile
