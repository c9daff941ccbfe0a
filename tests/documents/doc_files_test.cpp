/*
 * Tries the document file helpers on real temporary folders: listing documents with title and word
 * count, finding a free name, and moving a file. Results and error messages are compared exactly.
 * Tests that need a refused permission or a second file system skip themselves where the machine
 * cannot offer them.
 */
#include "documents/doc_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

TEST(ListDocs, TitlesAndCountsEachDocumentInItsOwnFormat) {
  TempDir tmp;
  // Names ending in .md or .txt count in either case. Other endings do not, nor do files in
  // subfolders, even in a folder called folder.md.
  const std::pair<const char*, const char*> files[] = {
      {"prose.md", "It began at dawn.\n"},
      {"heading.md", "\n\n\n# Title\n\nOne two three"},
      {"notes.txt", "# Notes\n\nBody here"},
      {"blank.md", " \n\t\n"},
      {"draft.MD", "# Upper\n\nx"},
      {"draft.TXT", "Plain\n\nx y"},
      {"hashes.md", "###\n\nx"},
      {"Dash.md", "# D\n\none  two\u2014three four"},
      {"draft.markdown", "# No\n"},
      {"order.json", "{}"},
      {"scenes/inner.md", "# No\n"},
      {"folder.md/inner.md", "# No\n"},
  };
  for (const auto& [name, text] : files) writeText(tmp / name, text);

  auto docs = listDocs(bookRoot(tmp.path()));
  ASSERT_TRUE(docs) << docs.error().message;
  // Capitals sort before small letters. A Markdown heading gives the title and is not counted:
  // heading.md has 3 words. Without one the file name is the title and the first line counts, so
  // prose.md has 4. In a .txt the first line is the title as it stands, hashes included. A dash
  // without spaces does not split a word.
  const std::vector<ChapterInfo> want = {
      {"Dash.md", "D", 3},         {"blank.md", "blank", 0},   {"draft.MD", "Upper", 1},
      {"draft.TXT", "Plain", 2},   {"hashes.md", "hashes", 1}, {"heading.md", "Title", 3},
      {"notes.txt", "# Notes", 2}, {"prose.md", "prose", 4},
  };
  EXPECT_EQ(*docs, want);
}

TEST(ListDocs, AMissingFolderIsEmptyAndAFileIsAnError) {
  TempDir tmp;
  EXPECT_TRUE(listDocs(bookRoot(tmp.path()) / "none").value().empty());
  writeText(tmp / "plain", "x");
  auto docs = listDocs(bookRoot(tmp.path()) / "plain");
  ASSERT_FALSE(docs);
  EXPECT_EQ(docs.error().message, "open " + (tmp / "plain").string() + ": Not a directory");
}

TEST(AvailableName, CountsOnPastTakenNames) {
  TempDir tmp;
  for (const char* taken : {"chapter-01.md", "chapter-01-restored.md", "notes", "map.png"}) {
    writeText(tmp / taken, "x");
  }
  fs::create_directory_symlink(tmp / "nowhere", tmp / "map-restored.png");  // dangling: taken
  // The suffix goes before the extension, and numbers start at 2: chapter-01.md and
  // chapter-01-restored.md are taken, so the next is chapter-01-restored-2.md.
  const std::pair<const char*, const char*> cases[] = {
      {"free.md", "free.md"},
      {"chapter-01.md", "chapter-01-restored-2.md"},
      {"notes", "notes-restored"},
      {"map.png", "map-restored-2.png"},
  };
  for (const auto& [wanted, name] : cases)
    EXPECT_EQ(availableName(bookRoot(tmp.path()), wanted).value(), name);
}

TEST(AvailableName, StopsWhenTheFolderCannotBeLookedInto) {
  TempDir tmp;
  test::openToOthers(tmp.path());
  writeText(tmp / "closed" / "a.md", "x");
  // Without the execute bit an ordinary account cannot look up names in the folder, though root
  // still can, hence the OrdinaryUser below. A name that cannot be looked up must not be reported
  // as free.
  fs::permissions(tmp / "closed", fs::perms::owner_read);
  Result<std::string> name;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    name = availableName(bookRoot(tmp.path()) / "closed", "a.md");
  }
  ASSERT_FALSE(name);
  EXPECT_EQ(name.error().message, "open " + (tmp / "closed").string() + ": Permission denied");
}

TEST(MoveFile, RenamesWithinAFileSystem) {
  TempDir tmp;
  writeText(tmp / "a" / "x.md", "text");
  fs::create_directories(tmp / "b");
  const BookPath book = bookRoot(tmp.path());
  ASSERT_TRUE(moveFile(book / "a" / "x.md", book / "b" / "y.md"));
  EXPECT_FALSE(fs::exists(tmp / "a" / "x.md"));
  EXPECT_EQ(readText(tmp / "b" / "y.md"), "text");

  auto missing = moveFile(book / "a" / "gone.md", book / "b" / "z.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "open " + (tmp / "a" / "gone.md").string() + ": No such file or directory");
  // A failed move leaves no empty file at the target.
  EXPECT_FALSE(fs::exists(tmp / "b" / "z.md"));
}

TEST(MoveFile, CopiesAcrossFileSystems) {
  TempDir tmp;
  struct stat here {
  }, there{};
  // A rename cannot cross file systems, so the move has to copy and then remove. With equal device
  // numbers that path would not be reached, and the test is skipped.
  if (::stat(tmp.path().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  std::string name = "/dev/shm/oakscribe-move-" + std::to_string(::getpid());
  std::string big(300'000, 'w');
  writeText(tmp / "x.md", big);
  // Both places below "/", as a book holding a mount point would have them.
  const BookPath root = bookRoot("/");
  // relative_path() drops the leading slash, so that both places can be joined to the root.
  ASSERT_TRUE(
      moveFile(root / (tmp / "x.md").relative_path(), root / fs::path(name).relative_path()));
  EXPECT_FALSE(fs::exists(tmp / "x.md"));
  EXPECT_EQ(readText(name), big);
  fs::remove(name);
}

}  // namespace
}  // namespace oak
