#include "documents/document_change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "documents/content_stamp.h"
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
    EXPECT_EQ(*answer, contentStamp(c.want));
  }
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(DocumentChange, RefusesWhenTheFileIsNotTheOneStampedOrTheOffsetsMissTheText) {
  const std::string before = "# T\n\na 𝄞 b";
  struct Case {
    const char* name;
    std::string behind;  // written over the file after the stamp, when set
    std::int64_t from, to;
  };
  const Case cases[] = {
      {"changed behind", "# T\n\na 𝄞 b!", 0, 0},
      {"same size changed behind", "# T\n\nA 𝄞 b", 0, 0},
      {"inside a pair", "", 8, 8},
      {"ends inside a pair", "", 7, 8},
      {"past the end", "", 11, 12},
      {"negative", "", -1, 0},
      {"backwards", "", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stamp = written(before);
    if (!c.behind.empty()) writeText(file("manuscript/chapter-01.md"), c.behind);
    const std::string now = readText(file("manuscript/chapter-01.md"));
    auto answer = change(stamp, c.from, c.to, "x");
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, kChangeRefused);
    EXPECT_EQ(readText(file("manuscript/chapter-01.md")), now);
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
  writeText(tmp.path() / "outside.md", "# Out\n\n");
  fs::remove(file("manuscript/chapter-01.md"));
  fs::create_symlink(tmp.path() / "outside.md", file("manuscript/chapter-01.md"));
  EXPECT_FALSE(change(contentStamp("# Out\n\n"), 0, 0, "x"));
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
