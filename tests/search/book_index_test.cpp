/*
 * Runs the book index against real files in a temporary book, from the walk that fills it to the
 * hits a search returns. indexBook walks the book and reads files whose identity changed;
 * searchBook answers from what is held in memory, building it first for a book that isn't there.
 * Writes made through the program's own functions reach the index at once, while files changed
 * behind its back wait for the next walk. Many tests therefore depend on whether a file is written
 * before or after indexed(), and on whether writeText or a function such as writeChapter writes
 * it.
 */
#include "search/book_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "app/operation_table.h"
#include "documents/manuscript.h"
#include "documents/manuscript_order.h"
#include "documents/planning_files.h"
#include "search/book_search.h"
#include "store/project.h"
#include "support/project_fixture.h"
#include "trash/trash.h"

namespace oak {
namespace {

namespace fs = std::filesystem;
using test::writeText;

class BookIndexTest : public test::ProjectTest {
 protected:
  // Clears away the chapter a new book starts with, so that the tests can state exact counts, and
  // makes the folders they write into.
  BookIndexTest() {
    fs::remove(file("manuscript/chapter-01.md"));  // the new book's first chapter
    fs::create_directories(file("manuscript/scenes"));
    fs::create_directories(file("worldbuilding/codex"));
  }

  // A failed search is reported and then counts as empty results, so the test goes on. The error
  // is read only when the check fails, because the streamed message is evaluated only then.
  SearchResults search(const std::string& query, MatchOptions options = {}) {
    auto found = searchBook(path, query, options);
    EXPECT_TRUE(found) << found.error().message;
    return found.value_or(SearchResults{});
  }

  // Each hit as "kind|title|field|count|before[match]after".
  std::vector<std::string> hits(const std::string& query, MatchOptions options = {}) {
    std::vector<std::string> out;
    for (const SearchHit& hit : search(query, options).hits) {
      out.push_back(hit.kind + "|" + hit.title + "|" + hit.field + "|" + std::to_string(hit.count) +
                    "|" + hit.snippet.before + "[" + hit.snippet.match + "]" + hit.snippet.after);
    }
    return out;
  }

  IndexCounts indexed() {
    auto counts = indexBook(path);
    EXPECT_TRUE(counts) << counts.error().message;
    return counts.value_or(IndexCounts{});
  }

  // Rewrites the file where it stands, keeping its inode and modification
  // time, as a program that meant to hide a change would.
  void rewriteInPlaceKeepingTime(const std::string& relative, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(::stat(file(relative).c_str(), &before), 0);
    // Opening for both reading and writing keeps the file from being truncated, so the new text
    // must be as long as the old or the tail of the old remains. The temporary stream closes at
    // the end of this statement; the times must be restored after that, as the flush sets a new
    // modification time.
    std::ofstream(file(relative), std::ios::binary | std::ios::in | std::ios::out) << text;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file(relative).c_str(), times, 0), 0);
  }
};

TEST_F(BookIndexTest, RecordsComeInIndexOrderWithChaptersInTheWritersOrder) {
  // Alike in title rank, section and title, hits keep the index order.
  writeText(file("manuscript/a.md"), "# Same\n\nstorm");
  writeText(file("manuscript/b.md"), "# Same\n\nstorm");
  writeText(file("manuscript/scenes/s.md"), "# Same\n\nstorm");
  writeText(file("characters/ada.json"), R"({"name": "Ada", "bio": "storm"})");
  writeText(file("worldbuilding/codex/rune.json"), R"({"title": "Rune", "body": "storm"})");
  writeText(file("noteboard.json"), R"({"notes": [{"id": "n", "text": "calm\nstorm"}]})");
  writeText(file("outline.json"),
            R"({"outlines": [{"id": "o", "name": "Main", "nodes": [
               {"id": "c", "kind": "chapter", "file": "b.md", "note": "storm"}]}]})");
  // Puts b.md before a.md, against the order of their names, so the expected order can't come from
  // sorting.
  ASSERT_TRUE(setManuscriptOrder(app.services(), path, "chapter", {"b.md", "a.md"}));
  const IndexCounts counts = indexed();
  // Three manuscript files, the outline card, the character, the codex entry and the note give one
  // record each, from seven files.
  EXPECT_EQ(counts.records, 7u);
  EXPECT_EQ(counts.files, 7u);

  const SearchResults found = search("storm");
  std::vector<std::string> order;
  for (const SearchHit& hit : found.hits) order.push_back(hit.id);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "manuscript:chapter:b.md:text", "manuscript:chapter:a.md:text",
                       "manuscript:scene:s.md:text", "outline:c:note", "characters:ada.json:bio",
                       "worldbuilding:codex:rune.json:text", "noteboard:n:text"}));
}

TEST_F(BookIndexTest, HitsRankByTitleThenSectionThenCollatedTitle) {
  writeText(file("manuscript/c1.md"), "# The Storm\n\nA storm, and then a STORM.");
  writeText(file("manuscript/c2.md"), "# Calm\n\nstorm\nwith a line feed");
  writeText(file("worldbuilding/codex/s.json"), R"({"title": "Stormwatch"})");
  writeText(file("worldbuilding/codex/e.json"), R"({"title": "Éclair storm"})");
  writeText(file("worldbuilding/codex/z.json"), R"({"title": "zephyr storm"})");
  writeText(file("characters/b.json"), R"({"name": "Bo", "bio": "storm"})");
  // Matches in a title come first, and among them the chapter precedes the codex entries. Those
  // follow collation: by bytes, É would sort after both S and z. The Storm counts 3, one in its
  // title and two in its text, though it gives a single hit. In Calm the line feed shows as a
  // space.
  EXPECT_EQ(hits("Storm"), (std::vector<std::string>{
                               "Chapter|The Storm|title|3|The [Storm]",
                               "Codex|Éclair storm|title|1|Éclair [storm]",
                               "Codex|Stormwatch|title|1|[Storm]watch",
                               "Codex|zephyr storm|title|1|zephyr [storm]",
                               "Chapter|Calm|text|1|[storm] with a line feed",
                               "Character|Bo|bio|1|[storm]",
                           }));
  const SearchResults found = search("storm");
  EXPECT_EQ(found.records, 6u);
  // The counts of the six hits add up: 3 + 1 + 1 + 1 + 1 + 1.
  EXPECT_EQ(found.matches, 8u);
}

TEST_F(BookIndexTest, TheOptionsChangeWhatMatches) {
  writeText(file("manuscript/c.md"), "# Café\n\nAnna met Annabel at the cafe in İstanbul.");
  const auto count = [&](const std::string& query, MatchOptions options) {
    return search(query, options).matches;
  };
  // Accents are ignored by default, so both Café in the title and cafe in the text match; with
  // matchAccents only the plain one is left.
  EXPECT_EQ(count("cafe", {}), 2u);
  EXPECT_EQ(count("cafe", {.matchAccents = true}), 1u);
  // The query writes é as e and the combining accent U+0301, and still finds the title under the
  // strictest options.
  EXPECT_EQ(count("Cafe\xCC\x81", {.matchCase = true, .matchAccents = true}), 1u);
  EXPECT_EQ(count("anna", {}), 2u);
  // Annabel drops out as a whole word. With matchCase instead, both names are lost to their
  // capital A.
  EXPECT_EQ(count("anna", {.wholeWord = true}), 1u);
  EXPECT_EQ(count("anna", {.matchCase = true}), 0u);
  EXPECT_EQ(count("istanbul", {}), 1u);
}

TEST_F(BookIndexTest, HostileQueriesAnswerWithRightCountsAndAtMost80Hits) {
  // A million matches, spread over a hundred chapters.
  std::string many = "a .* (a [x]";
  // The opening text holds two a's, so each chapter has 2 + 9,998 = 10,000 of them, and a hundred
  // chapters make the million.
  for (int i = 0; i < 9'998; ++i) many += " a";
  for (int i = 0; i < 100; ++i) writeText(file("manuscript/c" + std::to_string(i) + ".md"), many);
  const SearchResults a = search("a");
  EXPECT_EQ(a.matches, 1'000'000u);
  EXPECT_EQ(a.records, 100u);
  EXPECT_EQ(a.hits.size(), kMaxHits);
  // Queries are literal text, not patterns: ".*" is found once in each chapter, and the unclosed
  // "(a" is no error.
  EXPECT_EQ(search(".*").matches, 100u);
  EXPECT_EQ(search("(a").matches, 100u);
  EXPECT_EQ(search("[x]").records, 100u);
  // Empty, blank and overlong queries succeed with no hits; search() would report an error.
  for (const std::string& nothing :
       {std::string(), std::string(40, ' '), std::string(5000, 'a'), std::string(5000, '*')}) {
    const SearchResults none = search(nothing);
    EXPECT_TRUE(none.hits.empty());
    EXPECT_EQ(none.matches, 0u);
  }
}

TEST_F(BookIndexTest, TheBooksOwnWritesAreSeenWithoutAWalk) {
  writeText(file("manuscript/c.md"), "# One\n\nold words");
  writeText(file("outline.json"), R"({"nodes": [{"id": "k", "kind": "chapter", "file": "c.md",
                                     "note": "card"}]})");
  indexed();
  ASSERT_TRUE(writeChapter(path, "c.md", "# Renamed\n\nnew words"));
  ASSERT_TRUE(writeScene(path, "s.md", "# Scene\n\nnew words too"));
  EXPECT_EQ(search("old").matches, 0u);
  EXPECT_EQ(search("new").matches, 2u);
  // The card shows the title of its chapter, so rewriting c.md must refresh this record too,
  // although outline.json wasn't touched.
  EXPECT_EQ(hits("card"), (std::vector<std::string>{"Chapter|Renamed|note|1|[card]"}));

  ASSERT_TRUE(deleteChapter(app.services(), path, "c.md"));
  // Only the scene still says new.
  EXPECT_EQ(search("new").matches, 1u);
  ASSERT_TRUE(writeNoteBoard(path, R"({"notes": [{"id": "n", "text": "new note"}]})"));
  EXPECT_EQ(search("new").matches, 2u);
}

TEST_F(BookIndexTest, ChangesFromElsewhereWaitForTheNextWalk) {
  writeText(file("manuscript/c.md"), "# One\n\nold words");
  indexed();
  writeText(file("manuscript/c.md"), "# One\n\nnew words from another program");
  EXPECT_EQ(search("new").matches, 0u);  // a keystroke never walks the book
  indexed();
  EXPECT_EQ(search("new").matches, 1u);
}

TEST_F(BookIndexTest, AWalkReadsOnlyFilesWhoseIdentityChanged) {
  writeText(file("manuscript/c.md"), "# One\n\nold words");
  indexed();
  // "new words" is as long as "old words", so the size stays the same along with the inode and the
  // time.
  rewriteInPlaceKeepingTime("manuscript/c.md", "# One\n\nnew words");
  indexed();
  EXPECT_EQ(search("old").matches, 1u);  // same inode, size and time: not read again
  // The added exclamation mark changes the size, so this edit can't pass for the old file.
  writeText(file("manuscript/c.md"), "# One\n\nnew words!");
  indexed();
  EXPECT_EQ(search("new").matches, 1u);
}

TEST_F(BookIndexTest, AChangeOfFormatSplitsEveryDocumentAnew) {
  writeText(file("manuscript/c.txt"), "Plain title\n\nbody");
  // In a Markdown book the first line of a text file lends its title but stays part of the text.
  EXPECT_EQ(hits("plain"),
            (std::vector<std::string>{"Chapter|Plain title|text|1|[Plain] title body"}));
  ProjectMeta meta = readProjectMeta(book).value();
  meta.manuscriptFormat = "txt";
  // c.txt itself doesn't change, so its identity alone would keep the old split. With the format
  // txt, the first line becomes the title and leaves the text.
  ASSERT_TRUE(saveProjectMeta(path, meta));
  EXPECT_EQ(hits("plain"), (std::vector<std::string>{"Chapter|Plain title|title|1|[Plain] title"}));
}

TEST_F(BookIndexTest, OnlyTheLastThreeBooksAreKept) {
  writeText(file("manuscript/c.md"), "old");
  indexed();
  writeText(file("manuscript/c.md"), "new!");
  EXPECT_EQ(search("new").matches, 0u);
  std::vector<std::unique_ptr<test::TempDir>> others;
  // Indexing kBooksKept other books pushes this one out of memory.
  for (std::size_t i = 0; i < BookIndexes::kBooksKept; ++i) {
    others.push_back(std::make_unique<test::TempDir>());
    const fs::path other = others.back()->path() / "book";
    ASSERT_TRUE(scaffoldProject(other, newProjectMeta("Other")));
    ASSERT_TRUE(indexBook(other.string()));
  }
  EXPECT_EQ(search("new").matches, 1u);  // gone from memory, so built afresh
}

TEST_F(BookIndexTest, LinksAndOddFilesInsideTheBookAreNeverFollowed) {
  test::TempDir outside;
  writeText(outside / "secret.md", "# Secret\n\nstorm");
  writeText(outside / "secret.json", R"({"name": "storm"})");
  fs::create_directories(outside / "people");
  writeText(outside / "people" / "x.json", R"({"name": "storm"})");
  writeText(file("manuscript/c.md"), "# Fine\n\nstorm");
  fs::create_symlink(outside / "secret.md", file("manuscript/link.md"));
  // The book's own note board and characters folder must go first, as a link can't be made where
  // something already exists.
  fs::remove(file("noteboard.json"));
  fs::create_symlink(outside / "secret.json", file("noteboard.json"));
  fs::remove_all(file("characters"));
  fs::create_symlink(outside / "people", file("characters"));
  fs::create_directory(file("manuscript/folder.md"));
  // Opening a pipe to read it blocks until someone writes, so an index that tried would hang here.
  ASSERT_EQ(::mkfifo(file("manuscript/pipe.md").c_str(), 0600), 0);
  EXPECT_EQ(hits("storm"), (std::vector<std::string>{"Chapter|Fine|text|1|[storm]"}));
}

TEST_F(BookIndexTest, ASixtyMegabyteChapterIsIndexedAndSearched) {
  const std::string sentence = "the quiet river ran on past the stone. ";
  std::string huge = "# Huge\n\n";
  while (huge.size() < (std::size_t{60} << 20)) {
    huge += sentence;
    // A remainder smaller than the sentence means that this sentence has just crossed a mebibyte
    // boundary. That places one "Storm. " per mebibyte, about sixty in all, the last right before
    // the farewell.
    if (huge.size() % (std::size_t{1} << 20) < sentence.size()) huge += "Storm. ";
  }
  huge += "Farewell.";
  writeText(file("manuscript/huge.md"), huge);
  // The ellipsis marks where the snippet was cut, here in the middle of "the".
  EXPECT_EQ(hits("farewell"),
            (std::vector<std::string>{
                "Chapter|Huge|text|1|…e quiet river ran on past the stone. Storm. [Farewell]."}));
  std::size_t storms = 0;
  for (std::size_t at = huge.find("Storm"); at != std::string::npos;
       at = huge.find("Storm", at + 1)) {
    ++storms;
  }
  EXPECT_GT(storms, 50u);
  EXPECT_EQ(search("storm").matches, storms);
}

TEST_F(BookIndexTest, SearchesAndWritesMayRunAtOnce) {
  for (int i = 0; i < 20; ++i) writeText(file("manuscript/c" + std::to_string(i) + ".md"), "calm");
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    // A failed ASSERT returns from the lambda only, so the threads can still be joined below.
    threads.emplace_back([&] {
      for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(searchBook(path, "storm", {}));
        if (i % 10 == 0) {
          ASSERT_TRUE(indexBook(path));
        }
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(writeChapter(path, "c" + std::to_string(i) + ".md", "storm"));
  });
  for (std::thread& thread : threads) thread.join();
  // Each chapter must end up with its last written text: a walk that read a file before the write
  // may not put the calm version back.
  EXPECT_EQ(search("storm").records, 20u);
}

TEST_F(BookIndexTest, TheOperationsAnswerInTheirJsonShapes) {
  writeText(file("manuscript/c.md"), "# One\n\nstorm");
  OperationTable table(app.services());
  CallOutcome indexedBook = table.call("IndexBook", {path});
  ASSERT_EQ(indexedBook.status, CallStatus::ok) << indexedBook.error;
  // The outline and the note board count as files, with no records.
  EXPECT_EQ(indexedBook.result, (Json{{"records", 1}, {"files", 3}}));
  // The capitals of STORM still match, since wholeWord is the only option set.
  CallOutcome found = table.call("SearchBook", {path, "STORM", {{"wholeWord", true}}});
  ASSERT_EQ(found.status, CallStatus::ok) << found.error;
  EXPECT_EQ(found.result, Json::parse(R"({"hits": [{"id": "manuscript:chapter:c.md:text",
      "section": "manuscript", "focusTarget": "chapter:c.md", "kind": "Chapter", "title": "One",
      "field": "text", "snippet": {"before": "", "match": "storm", "after": ""}, "count": 1}],
      "records": 1, "matches": 1})"));
  // An option of the wrong type is refused, not taken as true.
  EXPECT_EQ(table.call("SearchBook", {path, "storm", {{"matchCase", "yes"}}}).status,
            CallStatus::badArguments);
}

// Reads the store's sources line by line, because an include of the search layer would compile and
// run without any other test noticing.
TEST(BookIndexLayers, TheStoreHearsOfWritesWithoutKnowingWhoListens) {
  for (const auto& entry :
       fs::directory_iterator(fs::path(OAKSCRIBE_TEST_CASES) / "../../src/store")) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      EXPECT_FALSE(line.starts_with("#include \"search/")) << entry.path() << ": " << line;
    }
  }
}

}  // namespace
}  // namespace oak
