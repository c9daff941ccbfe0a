#include "documents/document_change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "documents/content_stamp.h"
#include "documents/doc_files.h"
#include "documents/kept_writes.h"
#include "store/book_lock.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

using test::readText;
using test::writeText;

class DocumentChange : public test::ProjectTest {
 protected:
  // The chapter as the page last wrote it, and its stamp.
  std::string written(const std::string& text) {
    return writeChapterStamped(path, "chapter-01.md", text).value();
  }
  Result<std::string> change(const std::string& stamp, std::int64_t from, std::int64_t to,
                             const std::string& insert) {
    return writeDocumentChange(path, "chapter", "chapter-01.md", stamp, from, to, insert);
  }
};

// Offsets count UTF-16 units: "é" is one, "𝄞" (four bytes) is two.
TEST_F(DocumentChange, AppliesTheEditAtUtf16Offsets) {
  struct Case {
    const char* name;
    std::int64_t from, to;
    const char* insert;
    const char* want;
  };
  const std::string before = "# T\n\ncafé 𝄞 end";
  const Case cases[] = {
      {"insert at the start", 0, 0, ">", "># T\n\ncafé 𝄞 end"},
      {"after an accented letter", 9, 9, "!", "# T\n\ncafé! 𝄞 end"},
      {"replace a pair", 10, 12, "x", "# T\n\ncafé x end"},
      {"after a pair", 12, 12, "·", "# T\n\ncafé 𝄞· end"},
      {"delete to the end", 12, 16, "", "# T\n\ncafé 𝄞"},
      {"append", 16, 16, "\n", "# T\n\ncafé 𝄞 end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stamp = written(before);
    auto answer = change(stamp, c.from, c.to, c.insert);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(readText(file("manuscript/chapter-01.md")), c.want);
    EXPECT_NE(*answer, kChangeRefused);
    EXPECT_NE(*answer, stamp);
  }
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(DocumentChange, RefusesWhenTheFileIsNotTheOneStampedOrTheOffsetsMissTheText) {
  const std::string before = "# T\n\na 𝄞 b";
  const fs::path chapter = file("manuscript/chapter-01.md");
  // Another program writing the file after the stamp: in place, or whole
  // under a new inode the way careful programs save.
  const auto inPlace = [&](const std::string& text) { return [=] { writeText(chapter, text); }; };
  const auto renamedIn = [&](const std::string& text) {
    return [=] {
      writeText(chapter.string() + ".new", text);
      fs::rename(chapter.string() + ".new", chapter);
    };
  };
  struct Case {
    const char* name;
    std::function<void()> behind;  // done to the file after the stamp, when set
    std::int64_t from, to;
  };
  const Case cases[] = {
      {"changed behind", inPlace("# T\n\na 𝄞 b!"), 0, 0},
      {"same size changed behind", inPlace("# T\n\nA 𝄞 b"), 0, 0},
      {"the same bytes renamed in", renamedIn(before), 0, 0},
      {"other bytes renamed in", renamedIn("# T\n\nother"), 0, 0},
      {"inside a pair", nullptr, 8, 8},
      {"ends inside a pair", nullptr, 7, 8},
      {"past the end", nullptr, 11, 12},
      {"negative", nullptr, -1, 0},
      {"backwards", nullptr, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stamp = written(before);
    if (c.behind) c.behind();
    const std::string now = readText(chapter);
    auto answer = change(stamp, c.from, c.to, "x");
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, kChangeRefused);
    EXPECT_EQ(readText(chapter), now);
  }
}

// The edit is applied to the bytes kept from the last write, not to the file
// read again: a file that still looks the same (inode, size and time) is
// taken to hold them.
TEST_F(DocumentChange, EditsTheBytesKeptFromTheLastWrite) {
  const fs::path chapter = file("manuscript/chapter-01.md");
  const std::string stamp = written("# T\n\nabc");
  const auto time = fs::last_write_time(chapter);
  writeText(chapter, "# T\n\nxyz");
  fs::last_write_time(chapter, time);
  auto answer = change(stamp, 8, 8, "!");
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_NE(*answer, kChangeRefused);
  EXPECT_EQ(readText(chapter), "# T\n\nabc!");
}

// Each stamp serves the one change after its write; an older one, or one
// issued by an earlier run of the program, is refused and the page writes
// the whole text, after which changes go by the edit again.
TEST_F(DocumentChange, OnlyTheLastWritesStampIsTaken) {
  const fs::path chapter = file("manuscript/chapter-01.md");
  const std::string first = written("# T\n\na");
  const std::string second = change(first, 6, 6, "b").value();
  EXPECT_EQ(change(first, 7, 7, "x").value(), kChangeRefused);
  const std::string third = change(second, 7, 7, "c").value();
  EXPECT_NE(third, kChangeRefused);
  EXPECT_EQ(readText(chapter), "# T\n\nabc");

  KeptWrites earlierRun;
  const std::string before =
      earlierRun.hold().write(docDir(path, "chapter") / "chapter-01.md", "# T\n\nold").value();
  EXPECT_EQ(change(before, 0, 0, "x").value(), kChangeRefused);
  EXPECT_EQ(change(contentStamp("# T\n\nold"), 0, 0, "x").value(), kChangeRefused);
  EXPECT_EQ(readText(chapter), "# T\n\nold");
  const std::string whole = written("# T\n\nnew");
  ASSERT_NE(change(whole, 8, 8, "!").value(), kChangeRefused);
  EXPECT_EQ(readText(chapter), "# T\n\nnew!");
}

// Only a few documents are kept: the one written longest ago falls out, and
// its next save is whole again.
TEST_F(DocumentChange, KeepsOnlyTheLastFewDocuments) {
  std::vector<std::string> stamps;
  for (int n = 1; n <= 5; ++n) {
    stamps.push_back(writeChapterStamped(path, std::to_string(n) + ".md", "x").value());
  }
  EXPECT_EQ(writeDocumentChange(path, "chapter", "1.md", stamps[0], 1, 1, "y").value(),
            kChangeRefused);
  for (int n = 2; n <= 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_NE(
        writeDocumentChange(path, "chapter", std::to_string(n) + ".md", stamps[n - 1], 1, 1, "y")
            .value(),
        kChangeRefused);
    EXPECT_EQ(readText(file("manuscript/" + std::to_string(n) + ".md")), "xy");
  }
}

TEST_F(DocumentChange, ScenesTooAndBadNamesOrKindsTouchNothing) {
  const std::string stamp = writeSceneStamped(path, "s.md", "# S\n\nx").value();
  ASSERT_TRUE(writeDocumentChange(path, "scene", "s.md", stamp, 6, 6, "y"));
  EXPECT_EQ(readText(file("manuscript/scenes/s.md")), "# S\n\nxy");

  const std::vector<std::string> before = tree();
  for (const std::string bad : {"", "..", ".hidden.md", "../project.json", "a/b.md"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(writeDocumentChange(path, "chapter", bad, stamp, 0, 0, "x").error().message,
              "invalid filename: " + quote(bad));
  }
  EXPECT_EQ(writeDocumentChange(path, "character", "s.md", stamp, 0, 0, "x").error().message,
            "unknown document kind: \"character\"");
  EXPECT_EQ(tree(), before);
}

TEST_F(DocumentChange, ALinkAtTheNameIsNeverFollowed) {
  const std::string stamp = written("# Out\n\n");
  writeText(tmp.path() / "outside.md", "# Out\n\n");
  fs::remove(file("manuscript/chapter-01.md"));
  fs::create_symlink(tmp.path() / "outside.md", file("manuscript/chapter-01.md"));
  EXPECT_EQ(change(stamp, 0, 0, "x").value(), kChangeRefused);
  EXPECT_FALSE(writeChapterStamped(path, "chapter-01.md", "x"));
  EXPECT_EQ(readText(tmp.path() / "outside.md"), "# Out\n\n");
}

// A replace across the book holds the documents lock alone: a change write
// waits for it, and then finds the file it stamped gone.
TEST_F(DocumentChange, WaitsForAReplaceAndThenRefusesItsResult) {
  const std::string stamp = written("# T\n\nAnna");
  std::atomic<bool> finished{false};
  Result<std::string> answer = std::string("not yet");
  std::thread saving;
  {
    std::unique_lock replacing(bookLocks(book).documents);
    saving = std::thread([&] {
      answer = change(stamp, 10, 10, "!");
      finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(finished);
    writeText(file("manuscript/chapter-01.md"), "# T\n\nBo");
  }
  saving.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, kChangeRefused);
  EXPECT_EQ(readText(file("manuscript/chapter-01.md")), "# T\n\nBo");
}

}  // namespace
}  // namespace oak
