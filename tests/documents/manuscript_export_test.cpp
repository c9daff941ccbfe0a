#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "documents/manuscript.h"
#include "store/files.h"
#include "store/project.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

using test::readText;
using test::writeText;

class ExportTest : public test::ProjectTest {
 protected:
  ExportTest() { fs::remove(file("manuscript/chapter-01.md")); }

  void setProject(const std::string& name, const std::string& format) {
    ProjectMeta meta;
    meta.name = name;
    meta.manuscriptFormat = format;
    ASSERT_TRUE(saveProjectMeta(path, meta));
  }

  // Exports into a file of the temporary folder and returns its text.
  std::string exported(const std::string& format) {
    std::string target = (tmp / ("out." + format)).string();
    shell.queueAnswers({target});
    auto written = exportManuscript(app.services(), path, format);
    EXPECT_TRUE(written) << written.error().message;
    EXPECT_EQ(written.value_or(""), target);
    return readText(target);
  }
};

TEST_F(ExportTest, LaysOutChaptersAndParts) {
  struct Case {
    const char* name;
    const char* projectFormat;
    std::vector<std::pair<std::string, std::string>> chapters;
    const char* order;  // order.json, or nothing
    const char* exportFormat;
    const char* expected;
  };
  const std::vector<std::pair<std::string, std::string>> twoChapters = {
      {"c1.md", "# One\n\nBody one.\n"}, {"c2.md", "# Two\n\nBody two."}};
  const Case cases[] = {
      {"no parts", "md", twoChapters, nullptr, "md", "# One\n\nBody one.\n\n# Two\n\nBody two.\n"},
      {"a part before the first chapter", "md", twoChapters,
       R"({"parts": [{"id": "p", "label": "  Part I ", "before": "c1.md"}]})", "md",
       "# Part I\n\n\n## One\n\nBody one.\n\n## Two\n\nBody two.\n"},
      {"plain text labels in capitals, blank labels left out", "md", twoChapters,
       R"({"parts": [{"label": "Première partie", "before": "c1.md"},
                     {"label": "  ", "before": "c2.md"}]})",
       "txt", "PREMIÈRE PARTIE\n\n\nOne\n\nBody one.\n\nTwo\n\nBody two.\n"},
      {"a part before a chapter that is gone still makes second-level headings", "md", twoChapters,
       R"({"parts": [{"label": "Lost", "before": "gone.md"}]})", "md",
       "## One\n\nBody one.\n\n## Two\n\nBody two.\n"},
      {"the later of two parts before one chapter wins, in the writer's order", "md", twoChapters,
       R"({"chapters": ["c2.md", "c1.md"], "parts": [{"label": "A", "before": "c1.md"},
                                                     {"label": "B", "before": "c1.md"}]})",
       "md", "## Two\n\nBody two.\n\n# B\n\n\n## One\n\nBody one.\n"},
      {"a plain-text project's first lines become headings",
       "txt",
       {{"c1.txt", "The Ford\n\nThey crossed.\n"}, {"c2.md", "# Kept\n\nx\n"}},
       nullptr,
       "md",
       "# The Ford\n\nThey crossed.\n\n# # Kept\n\nx\n"},
      {"untitled chapters give their body, and one newline ends every body",
       "md",
       {{"c1.md", "Just prose.\n\n\n\n"}, {"c2.md", "# Two\n\n"}},
       nullptr,
       "md",
       "Just prose.\n\n# Two\n\n\n"},
      {"no chapters", "md", {}, nullptr, "txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file("manuscript"));
    fs::create_directories(file("manuscript"));
    setProject("Book", c.projectFormat);
    for (const auto& [name, text] : c.chapters) writeText(file("manuscript/" + name), text);
    if (c.order) writeText(file("manuscript/order.json"), c.order);
    EXPECT_EQ(exported(c.exportFormat), c.expected);
  }
}

TEST_F(ExportTest, TheDialogProposesANameFromTheProject) {
  struct Case {
    const char* projectName;
    const char* format;
    const char* defaultName;
    const char* filterName;
    const char* pattern;
  };
  const Case cases[] = {
      {"Café Noir!", "md", "caf-noir.md", "Markdown (*.md)", "*.md"},
      {"???", "md", "manuscript.md", "Markdown (*.md)", "*.md"},
      {"???", "txt", "manuscript.txt", "Plain text (*.txt)", "*.txt"},
      {"The Long Road", "anything else", "the-long-road.md", "Markdown (*.md)", "*.md"},
  };
  for (const Case& c : cases) {
    setProject(c.projectName, "md");
    ASSERT_TRUE(exportManuscript(app.services(), path, c.format));  // cancelled
    ShownDialog shown = shell.shownDialogs().back();
    EXPECT_EQ(shown.kind, "save");
    EXPECT_EQ(shown.title, "Export manuscript");
    EXPECT_EQ(shown.defaultName, c.defaultName);
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(shown.filters[0].name, c.filterName);
    EXPECT_EQ(shown.filters[0].pattern, c.pattern);
    EXPECT_TRUE(shown.canCreateFolders);
  }
}

TEST_F(ExportTest, CancellingWritesNothing) {
  writeText(file("manuscript/c1.md"), "# One\n\nBody.\n");
  shell.queueAnswers({""});
  auto written = exportManuscript(app.services(), path, "md");
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, "");
  EXPECT_THAT(test::tempLeftovers(tmp.path()), testing::IsEmpty());
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(tmp.path())) {
    top.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(top, testing::ElementsAre("book"));
}

TEST_F(ExportTest, AnEarlierFileIsReplacedWhole) {
  writeText(file("manuscript/c1.md"), "# One\n\nBody.\n");
  writeText(tmp / "out.md", std::string(5000, 'x'));
  EXPECT_EQ(exported("md"), "# One\n\nBody.\n");
  EXPECT_THAT(test::tempLeftovers(tmp.path()), testing::IsEmpty());
}

// Limits the size of files this process writes while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int);
};

// A failed write names the file the writer chose, never the temporary file
// beside it, and leaves what was there.
TEST_F(ExportTest, AFailedWriteNamesTheChosenFile) {
  writeText(file("manuscript/c1.md"), "# One\n\nBody.\n");
  const fs::path folder = tmp / "folder.md";
  writeText(folder / "inside.txt", "x");
  const fs::path locked = tmp / "locked";
  writeText(locked / "out.md", "earlier");
  test::openTreeToOthers(tmp.path());
  fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  enum class Cause { folder, fullDisk, readOnly };
  struct Case {
    fs::path target;
    Cause cause;
    std::string error;
  };
  const Case cases[] = {
      {folder, Cause::folder, "rename " + folder.string() + ": Is a directory"},
      {tmp / "big.md", Cause::fullDisk, "write " + (tmp / "big.md").string() + ": File too large"},
      {locked / "out.md", Cause::readOnly,
       "open " + (locked / "out.md").string() + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    shell.queueAnswers({c.target.string()});
    Result<std::string> written;
    if (c.cause == Cause::fullDisk) {
      FileSizeLimit limit(4);
      written = exportManuscript(app.services(), path, "md");
    } else if (c.cause == Cause::readOnly) {
      test::OrdinaryUser user;
      if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
      written = exportManuscript(app.services(), path, "md");
    } else {
      written = exportManuscript(app.services(), path, "md");
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, c.error);
  }
  EXPECT_THAT(test::tempLeftovers(tmp.path()), testing::IsEmpty());
  EXPECT_FALSE(fs::exists(tmp / "big.md"));
  EXPECT_EQ(readText(folder / "inside.txt"), "x");
  EXPECT_EQ(readText(locked / "out.md"), "earlier");
}

TEST_F(ExportTest, FailuresComeBeforeTheDialog) {
  writeText(file("manuscript/broken.md"), "# Private\n");
  test::openTreeToOthers(tmp.path());
  fs::permissions(file("manuscript/broken.md"), fs::perms::none);
  Result<std::string> unreadable;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    unreadable = exportManuscript(app.services(), path, "md");
  }
  ASSERT_FALSE(unreadable);
  EXPECT_THAT(unreadable.error().message, testing::HasSubstr("broken.md"));

  fs::remove(file("project.json"));
  auto notAProject = exportManuscript(app.services(), path, "md");
  ASSERT_FALSE(notAProject);
  EXPECT_EQ(notAProject.error().message,
            "this folder is not an Oakscribe project (no project.json found)");
  EXPECT_TRUE(shell.shownDialogs().empty());
}

}  // namespace
}  // namespace oak
