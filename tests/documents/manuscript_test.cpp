#include "documents/manuscript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "documents/manuscript_order.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"
#include "trash/trash.h"

namespace oak {
namespace {

using test::readText;
using test::writeText;

std::vector<std::string> names(const std::vector<ChapterInfo>& docs) {
  std::vector<std::string> out;
  for (const ChapterInfo& doc : docs) out.push_back(doc.filename);
  return out;
}

TEST(SortDocsByOrder, ListedFirstInOrderThenTheRestByName) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> order;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"no order",
       {"chapter-10.md", "chapter-02.md", "chapter-01.md"},
       {},
       {"chapter-01.md", "chapter-02.md", "chapter-10.md"}},
      {"listed first", {"a.md", "b.md", "c.md"}, {"b.md", "a.md"}, {"b.md", "a.md", "c.md"}},
      {"names without files ignored", {"a.md", "b.md"}, {"gone.md", "b.md"}, {"b.md", "a.md"}},
      {"last appearance counts", {"a.md", "b.md"}, {"a.md", "b.md", "a.md"}, {"b.md", "a.md"}},
      {"unlisted by bytes", {"b.md", "B.md", "a.md"}, {"b.md"}, {"b.md", "B.md", "a.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ChapterInfo> docs;
    for (const std::string& file : c.files) docs.push_back({file, file, 0});
    sortDocsByOrder(docs, c.order);
    EXPECT_EQ(names(docs), c.want);
  }
}

class Manuscript : public test::ProjectTest {};

TEST_F(Manuscript, ListsChaptersAndScenesInTheWritersOrder) {
  writeText(file("manuscript/chapter-02.md"), "# Two\n\none two");
  writeText(file("manuscript/chapter-10.md"), "Ten words? No, three.");
  writeText(file("manuscript/scenes/s1.md"), "# S1\n\nx");
  writeText(file("manuscript/scenes/s2.txt"), "S2\n\ny z");

  auto chapters = listChapters(path);
  ASSERT_TRUE(chapters) << chapters.error().message;
  EXPECT_EQ(*chapters, (std::vector<ChapterInfo>{{"chapter-01.md", "Chapter 1", 0},
                                                 {"chapter-02.md", "Two", 2},
                                                 {"chapter-10.md", "chapter-10", 4}}));

  writeText(file("manuscript/order.json"),
            R"({"chapters": ["chapter-10.md", "gone.md"], "scenes": ["s2.txt"]})");
  EXPECT_EQ(names(listChapters(path).value()),
            (std::vector<std::string>{"chapter-10.md", "chapter-01.md", "chapter-02.md"}));
  EXPECT_EQ(listScenes(path).value(),
            (std::vector<ChapterInfo>{{"s2.txt", "S2", 2}, {"s1.md", "S1", 1}}));
}

TEST_F(Manuscript, ADamagedOrderNeverFailsAListing) {
  writeText(file("manuscript/chapter-02.md"), "x");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"not JSON at all", {"chapter-01.md", "chapter-02.md"}},
      {R"({"chapters": "chapter-02.md"})", {"chapter-01.md", "chapter-02.md"}},
      {R"({"chapters": ["chapter-02.md", 7], "parts": {"x": 1}})",
       {"chapter-02.md", "chapter-01.md"}},
      {R"([1, 2])", {"chapter-01.md", "chapter-02.md"}},
  };
  for (const auto& [order, want] : cases) {
    SCOPED_TRACE(order);
    writeText(file("manuscript/order.json"), order);
    auto chapters = listChapters(path);
    ASSERT_TRUE(chapters) << chapters.error().message;
    EXPECT_EQ(names(*chapters), want);
    EXPECT_TRUE(listParts(path).value().empty());
  }
}

TEST_F(Manuscript, MissingFoldersListAsEmpty) {
  fs::remove_all(file("manuscript"));
  EXPECT_TRUE(listChapters(path).value().empty());
  EXPECT_TRUE(listScenes(path).value().empty());
  EXPECT_TRUE(listParts(path).value().empty());
}

TEST_F(Manuscript, ReadsAndWritesTextUnchanged) {
  const std::string text = "# T\r\n\r\n\xff\xfe not UTF-8, kept\n\n\n";
  ASSERT_TRUE(writeChapter(path, "Chapter 1 (final).md", text));
  EXPECT_EQ(readChapter(path, "Chapter 1 (final).md").value(), text);
  EXPECT_EQ(readText(file("manuscript/Chapter 1 (final).md")), text);

  ASSERT_FALSE(fs::exists(file("manuscript/scenes")));
  ASSERT_TRUE(writeScene(path, "s.txt", text));
  EXPECT_EQ(readScene(path, "s.txt").value(), text);
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(Manuscript, ReadingOrWritingWhereThereIsNothingFails) {
  auto missing = readChapter(path, "chapter-09.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "open " + file("manuscript/chapter-09.md").string() + ": No such file or directory");
  EXPECT_FALSE(readScene(path, "s.md"));

  fs::remove_all(file("manuscript"));
  auto written = writeChapter(path, "chapter-01.md", "x");
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().message.ends_with(": No such file or directory"));
  EXPECT_FALSE(fs::exists(file("manuscript")));
}

TEST_F(Manuscript, AWriteInAReadOnlyFolderKeepsTheOldFileWhole) {
  test::openToOthers(tmp.path());
  fs::permissions(book, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file("manuscript"), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  Status written;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    written = writeChapter(path, "chapter-01.md", "# New\n\n");
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message,
            "open " + file("manuscript/chapter-01.md").string() + ": Permission denied");
  EXPECT_EQ(readText(file("manuscript/chapter-01.md")), "# Chapter 1\n\n");
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

// Two autosaves of one chapter racing each other, and a reader beside them:
// every read sees one whole version, and the last rename leaves one whole.
TEST_F(Manuscript, ConcurrentWritesLeaveOneContentWhole) {
  const std::string first = "# First\n\n" + std::string(200'000, 'a');
  const std::string second = "# Second\n\n" + std::string(150'000, 'b');
  const std::string seed = readText(file("manuscript/chapter-01.md"));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      auto text = readChapter(path, "chapter-01.md");
      if (!text || (*text != first && *text != second && *text != seed)) ++torn;
    }
  });
  for (int round = 0; round < 60; ++round) {
    std::thread a([&] { EXPECT_TRUE(writeChapter(path, "chapter-01.md", first)); });
    std::thread b([&] { EXPECT_TRUE(writeChapter(path, "chapter-01.md", second)); });
    a.join();
    b.join();
    std::string now = readText(file("manuscript/chapter-01.md"));
    ASSERT_TRUE(now == first || now == second) << "round " << round;
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(Manuscript, RefusedNamesTouchNothing) {
  const std::vector<std::string> before = tree();
  for (const std::string bad : {"", ".", "..", ".hidden.md", "../project.json", "/", "a/b.md"}) {
    SCOPED_TRACE(bad);
    const std::string message = "invalid filename: " + quote(bad);
    EXPECT_EQ(readChapter(path, bad).error().message, message);
    EXPECT_EQ(readScene(path, bad).error().message, message);
    EXPECT_EQ(writeChapter(path, bad, "x").error().message, message);
    EXPECT_EQ(writeScene(path, bad, "x").error().message, message);
    EXPECT_EQ(promoteSceneToChapter(app.services(), path, bad).error().message, message);
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(Manuscript, SetManuscriptOrderReplacesOneList) {
  ASSERT_TRUE(setManuscriptOrder(app.services(), path, "chapter", {"b.md", "a.md"}));
  EXPECT_EQ(readText(file("manuscript/order.json")),
            "{\n  \"chapters\": [\n    \"b.md\",\n    \"a.md\"\n  ],\n  \"scenes\": null,\n"
            "  \"parts\": null\n}\n");

  ASSERT_TRUE(setManuscriptOrder(app.services(), path, "scene", {}));
  for (const char* kind : {"scenes", "Scene", "", "codex"}) {
    ASSERT_TRUE(setManuscriptOrder(app.services(), path, kind, {kind}));
    ManuscriptOrder order = readManuscriptOrder(path);
    EXPECT_EQ(order.chapters, std::vector<std::string>{kind});
    EXPECT_EQ(order.scenes, std::vector<std::string>{});
    EXPECT_FALSE(order.parts);
  }
}

TEST_F(Manuscript, PartsAreKeptBesideTheOrder) {
  writeText(file("manuscript/order.json"),
            R"({"chapters": ["b.md", "b.md"], "extra": true, "parts": null})");
  const std::vector<ManuscriptPart> parts = {{"p1", "Part One", "b.md"}, {"p2", "", "gone.md"}};
  ASSERT_TRUE(setParts(app.services(), path, parts));
  EXPECT_EQ(listParts(path).value(), parts);
  EXPECT_EQ(readText(file("manuscript/order.json")),
            "{\n  \"chapters\": [\n    \"b.md\",\n    \"b.md\"\n  ],\n  \"scenes\": null,\n"
            "  \"parts\": [\n    {\n      \"id\": \"p1\",\n      \"label\": \"Part One\",\n"
            "      \"before\": \"b.md\"\n    },\n    {\n      \"id\": \"p2\",\n"
            "      \"label\": \"\",\n      \"before\": \"gone.md\"\n    }\n  ]\n}\n");
}

// Each call reads, changes and rewrites order.json; overlapping calls must
// not put back a list that the other one just replaced.
TEST_F(Manuscript, OverlappingOrderChangesKeepEachOther) {
  for (int round = 0; round < 40; ++round) {
    std::string tag = std::to_string(round);
    std::thread a(
        [&] { EXPECT_TRUE(setManuscriptOrder(app.services(), path, "chapter", {"c" + tag})); });
    std::thread b(
        [&] { EXPECT_TRUE(setManuscriptOrder(app.services(), path, "scene", {"s" + tag})); });
    std::thread c([&] { EXPECT_TRUE(setParts(app.services(), path, {{"p" + tag, "", ""}})); });
    a.join();
    b.join();
    c.join();
    ManuscriptOrder order = readManuscriptOrder(path);
    ASSERT_EQ(order.chapters, std::vector<std::string>{"c" + tag}) << round;
    ASSERT_EQ(order.scenes, std::vector<std::string>{"s" + tag}) << round;
    ASSERT_TRUE(order.parts && order.parts->size() == 1 && order.parts->at(0).id == "p" + tag);
  }
}

TEST_F(Manuscript, PromotionMovesTheSceneUnderAFreeName) {
  writeText(file("manuscript/scenes/chapter-02.md"), "# Scene\n\nx");
  writeText(file("manuscript/chapter-02.md"), "# Kept\n");
  writeText(file("manuscript/scenes/Night.txt"), "Night\n\nDark and cold.");
  ASSERT_TRUE(setManuscriptOrder(app.services(), path, "scene", {"chapter-02.md", "Night.txt"}));
  const std::string order = readText(file("manuscript/order.json"));

  EXPECT_EQ(promoteSceneToChapter(app.services(), path, "chapter-02.md").value(),
            "chapter-02-restored.md");
  EXPECT_EQ(readText(file("manuscript/chapter-02-restored.md")), "# Scene\n\nx");
  EXPECT_EQ(readText(file("manuscript/chapter-02.md")), "# Kept\n");
  EXPECT_FALSE(fs::exists(file("manuscript/scenes/chapter-02.md")));

  // A plain-text scene stays plain text in a Markdown project.
  EXPECT_EQ(promoteSceneToChapter(app.services(), path, "Night.txt").value(), "Night.txt");
  auto chapters = listChapters(path).value();
  EXPECT_EQ(chapters.back(), (ChapterInfo{"chapter-02.md", "Kept", 0}));
  EXPECT_EQ(std::find_if(chapters.begin(), chapters.end(),
                         [](const ChapterInfo& c) { return c.filename == "Night.txt"; })
                ->title,
            "Night");
  EXPECT_EQ(readText(file("manuscript/order.json")), order);

  auto missing = promoteSceneToChapter(app.services(), path, "gone.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "open " + file("manuscript/scenes/gone.md").string() + ": No such file or directory");
}

// A promotion and restores from the trash fill the chapters folder at once:
// a name picked twice would let one move replace the other's file.
TEST_F(Manuscript, PromotionAndRestoresAtOnceNeverShareAName) {
  constexpr int kTrashed = 6;
  for (int round = 0; round < 8; ++round) {
    const std::string stem = "c" + std::to_string(round), name = stem + ".md";
    std::multiset<std::string> want = {"promoted"};
    for (int i = 0; i < kTrashed; ++i) {
      writeText(file("manuscript/" + name), "trashed " + std::to_string(i));
      ASSERT_TRUE(deleteChapter(app.services(), path, name));
      want.insert("trashed " + std::to_string(i));
    }
    writeText(file("manuscript/scenes/" + name), "promoted");

    std::vector<std::thread> moves;
    moves.emplace_back([&] { EXPECT_TRUE(promoteSceneToChapter(app.services(), path, name)); });
    // Held in a local: a loop over .value() of the temporary would dangle.
    const std::vector<TrashItem> trashed = listTrash(app.services(), path).value();
    for (const TrashItem& item : trashed) {
      moves.emplace_back(
          [&, id = item.id] { EXPECT_TRUE(restoreTrashItem(app.services(), path, id)); });
    }
    for (std::thread& t : moves) t.join();

    std::multiset<std::string> found;
    for (const auto& entry : fs::directory_iterator(file("manuscript"))) {
      if (entry.is_regular_file() && entry.path().filename().string().starts_with(stem)) {
        found.insert(readText(entry.path()));
      }
    }
    ASSERT_EQ(found, want) << round;
  }
}

}  // namespace
}  // namespace oak
