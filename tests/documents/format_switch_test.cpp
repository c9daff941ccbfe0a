/*
 * Runs setManuscriptFormat on real project folders and checks what is on disk afterwards. A switch
 * looks for name clashes before it changes anything, converts the documents one after another,
 * then renames the entries in order.json and after that those in outline.json. The tests stop it
 * at several of these points and expect project.json to keep the old format, so that a second run
 * can finish the work. The last test saves from another thread while the switch is running.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "documents/manuscript.h"
#include "documents/manuscript_order.h"
#include "store/files.h"
#include "store/project.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

using test::readText;
using test::writeText;

class FormatSwitchTest : public test::ProjectTest {
 protected:
  // Removes the chapter the project starts with, so each test decides which chapters exist; the
  // progress test, for one, counts on a total of 2.
  FormatSwitchTest() { fs::remove(file("manuscript/chapter-01.md")); }

  // Every file below the project with its content.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(book)) {
      // A link is noted by a fixed marker and not read, so its target does not matter. Folders get
      // no entry, so comparing snapshots does not notice an empty one that comes or goes.
      if (entry.is_regular_file() || entry.is_symlink()) {
        files[entry.path().lexically_relative(book).string()] =
            entry.is_symlink() ? "-> link" : readText(entry.path());
      }
    }
    return files;
  }

  // Reads project.json again on each call, so the tests see what was saved and not just what the
  // switch returned.
  std::string format() { return readProjectMeta(book).value().manuscriptFormat; }

  // Nobody cancels this one, so a test can pass it to several runs.
  Progress unwatched;
};

TEST_F(FormatSwitchTest, SwitchesDocumentsAndTheNamesThatPointAtThem) {
  writeText(file("manuscript/chapter-01.md"), "# The Ford\n\nThey crossed.\n");
  writeText(file("manuscript/Chapter-02.MD"), "## Two\n\nBody\n");
  writeText(file("manuscript/prose.md"), "Plain prose first.\n\nMore.\n");
  writeText(file("manuscript/notes.txt"), "Notes\n\nkept\n");
  writeText(file("manuscript/scenes/s1.md"), "# Scene\n\nx");
  // These two .md files lie outside the manuscript folder and must keep both name and content.
  writeText(file("characters/character-01.md"), "# Not a chapter\n");
  writeText(file(".trash/items/trash-1-old.md"), "# Trashed\n");
  // "gone.md" has no file and must keep its name; "extra" is not part of the order and is dropped
  // when the file is written again.
  writeText(file("manuscript/order.json"), R"({"chapters": ["chapter-01.md", "Chapter-02.MD",
    "notes.txt", "gone.md"], "scenes": ["s1.md"], "extra": 1,
    "parts": [{"id": "p1", "label": "One", "before": "chapter-01.md"}]})");
  // A string is renamed only when the whole of it is a document's name, whatever its key. "see
  // chapter-01.md" therefore stays, and so does "quoted", whose value has quotation marks around
  // the name.
  const std::string outline =
      "{\n  \"outlines\": [{\"file\": \"s1.md\", \"note\": \"chapter-01.md\", "
      "\"text\": \"see chapter-01.md\", \"arm\": \"notes.txt\", "
      "\"both\": [\"s1.md\",\"chapter-01.md\"], \"quoted\": \"\\\"s1.md\\\"\"}]\n}\n";
  writeText(file("outline.json"), outline);

  auto saved = setManuscriptFormat(app.services(), unwatched, path, "txt");
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->manuscriptFormat, "txt");
  EXPECT_EQ(format(), "txt");

  auto files = snapshot();
  EXPECT_EQ(files["manuscript/chapter-01.txt"], "The Ford\n\nThey crossed.\n");
  // The heading's level is lost in plain text: "## Two" becomes "Two", and the way back below
  // makes it "# Two". The extension also comes back in small letters.
  EXPECT_EQ(files["manuscript/Chapter-02.txt"], "Two\n\nBody\n");
  EXPECT_EQ(files["manuscript/prose.txt"], "Plain prose first.\n\nMore.\n");
  EXPECT_EQ(files["manuscript/notes.txt"], "Notes\n\nkept\n");
  EXPECT_EQ(files["manuscript/scenes/s1.txt"], "Scene\n\nx");
  EXPECT_EQ(files["characters/character-01.md"], "# Not a chapter\n");
  EXPECT_EQ(files[".trash/items/trash-1-old.md"], "# Trashed\n");
  for (const auto& [name, text] : files) {
    EXPECT_FALSE(name.starts_with("manuscript/") && name.ends_with(".md")) << name;
  }
  // The order is written out in a fixed layout, while the outline further down keeps its own
  // spacing. The "before" of a part names a chapter, so it is renamed as well.
  EXPECT_EQ(files["manuscript/order.json"],
            "{\n"
            "  \"chapters\": [\n"
            "    \"chapter-01.txt\",\n"
            "    \"Chapter-02.txt\",\n"
            "    \"notes.txt\",\n"
            "    \"gone.md\"\n"
            "  ],\n"
            "  \"scenes\": [\n"
            "    \"s1.txt\"\n"
            "  ],\n"
            "  \"parts\": [\n"
            "    {\n"
            "      \"id\": \"p1\",\n"
            "      \"label\": \"One\",\n"
            "      \"before\": \"chapter-01.txt\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
  EXPECT_EQ(files["outline.json"],
            "{\n  \"outlines\": [{\"file\": \"s1.txt\", \"note\": \"chapter-01.txt\", "
            "\"text\": \"see chapter-01.md\", \"arm\": \"notes.txt\", "
            "\"both\": [\"s1.txt\",\"chapter-01.txt\"], \"quoted\": \"\\\"s1.md\\\"\"}]\n}\n");

  // And back: every .txt document is now Markdown, titles as "# " headings.
  ASSERT_TRUE(setManuscriptFormat(app.services(), unwatched, path, "md"));
  files = snapshot();
  EXPECT_EQ(files["manuscript/chapter-01.md"], "# The Ford\n\nThey crossed.\n");
  EXPECT_EQ(files["manuscript/Chapter-02.md"], "# Two\n\nBody\n");
  // The first line of a .txt is its title, so prose that began without a heading comes back with
  // one.
  EXPECT_EQ(files["manuscript/prose.md"], "# Plain prose first.\n\nMore.\n");
  EXPECT_EQ(files["manuscript/notes.md"], "# Notes\n\nkept\n");
  EXPECT_EQ(files["manuscript/scenes/s1.md"], "# Scene\n\nx");
  // notes.txt was left alone on the way there, so it is renamed on the way back.
  EXPECT_EQ(files["outline.json"],
            "{\n  \"outlines\": [{\"file\": \"s1.md\", \"note\": \"chapter-01.md\", "
            "\"text\": \"see chapter-01.md\", \"arm\": \"notes.md\", "
            "\"both\": [\"s1.md\",\"chapter-01.md\"], \"quoted\": \"\\\"s1.md\\\"\"}]\n}\n");
  EXPECT_EQ(format(), "md");
}

TEST_F(FormatSwitchTest, TheSameFormatOnlyRefreshesTheStamp) {
  ProjectMeta meta = readProjectMeta(book).value();
  // A stamp far in the past makes the refresh visible; the one from the setup might equal the new
  // one if both fell in the same second.
  meta.updatedAt = "2000-01-01T00:00:00Z";
  ASSERT_TRUE(writeJSON(file("project.json"), Json(meta)));
  writeText(file("manuscript/c.md"), "# C\n");
  // The project is already in Markdown, so this file must stay as it is, although a switch from
  // txt to md would convert it.
  writeText(file("manuscript/stray.txt"), "stray\n");
  auto before = snapshot();

  auto saved = setManuscriptFormat(app.services(), unwatched, path,
                                   "MD");  // anything but "txt" means Markdown
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->manuscriptFormat, "md");
  EXPECT_NE(saved->updatedAt, "2000-01-01T00:00:00Z");
  auto after = snapshot();
  // Only project.json may differ, because it holds the stamp; everything else must match byte for
  // byte.
  after.erase("project.json");
  before.erase("project.json");
  EXPECT_EQ(after, before);
}

TEST_F(FormatSwitchTest, WithoutScenesOrOrderTheChaptersStillSwitch) {
  writeText(file("manuscript/c.md"), "# C\n\nbody\n");
  fs::remove(file("outline.json"));
  ASSERT_TRUE(setManuscriptFormat(app.services(), unwatched, path, "txt"));
  EXPECT_EQ(readText(file("manuscript/c.txt")), "C\n\nbody\n");
  // An order file is written even here, with null for each list that has no entries to carry over.
  EXPECT_EQ(readText(file("manuscript/order.json")),
            "{\n  \"chapters\": null,\n  \"scenes\": null,\n  \"parts\": null\n}\n");
  // A missing outline or scenes folder is passed over and not created.
  EXPECT_FALSE(fs::exists(file("outline.json")));
  EXPECT_FALSE(fs::exists(file("manuscript/scenes")));
}

// A file the writer placed under a converted file's new name is never
// replaced: the switch stops before it changes anything.
TEST_F(FormatSwitchTest, ANameClashStopsTheSwitchBeforeAnyChange) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;
  };
  // The clashes are with a chapter, with a scene, and between two documents whose names differ
  // only in the case of the extension. In the first two, chapter-01.md has no clash of its own, so
  // a switch that converted while still checking would leave a chapter-01.txt behind and change
  // the snapshot.
  const Case cases[] = {
      {{{"manuscript/chapter-01.md", "# One\n"},
        {"manuscript/chapter-03.md", "# Three\n"},
        {"manuscript/chapter-03.txt", "hand-placed\n"}},
       "a file named “chapter-03.txt” already exists in manuscript; move or rename it, then "
       "switch again"},
      {{{"manuscript/chapter-01.md", "# One\n"},
        {"manuscript/scenes/s.md", "# S\n"},
        {"manuscript/scenes/s.txt", "restored from the trash\n"}},
       "a file named “s.txt” already exists in manuscript/scenes; move or rename it, then "
       "switch again"},
      {{{"manuscript/a.md", "# lower\n"}, {"manuscript/a.MD", "# upper\n"}},
       "“a.MD” and “a.md” would both become “a.txt” in manuscript; rename one of them, then "
       "switch again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the files of the case before, which could otherwise clash in this one.
    fs::remove_all(file("manuscript"));
    for (const auto& [name, text] : c.files) writeText(file(name), text);
    writeText(file("manuscript/order.json"), R"({"chapters": ["chapter-01.md"]})");
    auto before = snapshot();

    auto saved = setManuscriptFormat(app.services(), unwatched, path, "txt");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, c.message);
    // The snapshot includes project.json, so a refused switch may not even refresh the stamp.
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(FormatSwitchTest, ACancelStopsBeforeTheNextDocumentAndARerunFinishes) {
  writeText(file("manuscript/a.md"), "# A\n");
  writeText(file("manuscript/b.md"), "# B\n");
  writeText(file("manuscript/order.json"), R"({"chapters": ["b.md", "a.md"]})");
  std::vector<Json> heard;
  // The callback has to cancel the very Progress it is given to, which does not exist yet at this
  // point. The pointer is set after the construction and before the switch starts, so it is valid
  // when the first report comes.
  Progress* watching = nullptr;
  Progress watched([&](const ProgressReport& report) {
    heard.push_back(report);
    // The report with done 0 comes before any work and is let through; at done 1 a.md is finished
    // and b.md is next.
    if (report.done == 1) watching->cancel();
  });
  watching = &watched;

  auto stopped = setManuscriptFormat(app.services(), watched, path, "txt");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message, "cancelled");
  // One report with an empty label comes first, then one for each finished document under its new
  // name. That no third report follows shows that the cancel took effect before b.md.
  EXPECT_EQ(heard, (std::vector<Json>{Json::parse(R"({"done":0,"total":2,"label":""})"),
                                      Json::parse(R"({"done":1,"total":2,"label":"a.txt"})")}));
  EXPECT_TRUE(fs::exists(file("manuscript/a.txt")));
  EXPECT_EQ(readText(file("manuscript/b.md")), "# B\n");
  EXPECT_EQ(format(), "md");

  ASSERT_TRUE(setManuscriptFormat(app.services(), unwatched, path, "txt"));
  // a.md was converted by the cancelled run, yet the rerun renames its entry too, and b stays
  // ahead of a as the writer had it.
  EXPECT_EQ(*readManuscriptOrder(book).chapters, (std::vector<std::string>{"b.txt", "a.txt"}));
  EXPECT_EQ(format(), "txt");
}

TEST_F(FormatSwitchTest, AFailurePartWayLeavesTheRestForTheNextRun) {
  writeText(file("manuscript/a.md"), "# A\n");
  writeText(file("manuscript/b.md"), "# B\n");
  writeText(file("manuscript/c.md"), "# C\n");
  // b.md is left out of the order because it is deleted later on, so the final order holds just a
  // and c.
  writeText(file("manuscript/order.json"), R"({"chapters": ["a.md", "c.md"]})");
  std::string outline = readText(file("outline.json"));
  // b.md cannot be read by the account that switches.
  test::openTreeToOthers(tmp.path());
  // Removing a file takes write permission on its folder. With the folder open to everyone, a.md
  // can be converted and the only obstacle is b.md.
  fs::permissions(file("manuscript"), fs::perms::all);
  fs::permissions(file("manuscript/b.md"), fs::perms::none);

  Result<ProjectMeta> saved;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    saved = setManuscriptFormat(app.services(), unwatched, path, "txt");
  }
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error().message, testing::HasSubstr("b.md"));
  // A title without a body is followed by an empty line: "# A\n" becomes "A\n\n".
  EXPECT_EQ(readText(file("manuscript/a.txt")), "A\n\n");
  EXPECT_FALSE(fs::exists(file("manuscript/a.md")));
  EXPECT_EQ(readText(file("manuscript/c.md")), "# C\n");
  // Compared as raw text: the file must not even have been written again in the switch's own
  // layout.
  EXPECT_EQ(readText(file("manuscript/order.json")), R"({"chapters": ["a.md", "c.md"]})");
  EXPECT_EQ(readText(file("outline.json")), outline);
  EXPECT_EQ(format(), "md");

  // Once mended, a second run converts the rest, and also renames the
  // names the first run converted: their converted twins are there.
  fs::remove(file("manuscript/b.md"));
  ASSERT_TRUE(setManuscriptFormat(app.services(), unwatched, path, "txt"));
  EXPECT_EQ(readText(file("manuscript/c.txt")), "C\n\n");
  EXPECT_EQ(*readManuscriptOrder(book).chapters, (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(format(), "txt");
}

// A chapter that can be converted but not removed stops the switch after
// its converted file is written. The rerun takes that file, which holds
// just what it would write, for its own instead of a clash.
TEST_F(FormatSwitchTest, ARerunContinuesAfterARemovalFailed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second account to own c.md";
  writeText(file("manuscript/c.md"), "# C\n");
  writeText(file("manuscript/order.json"), R"({"chapters": ["a.md", "b.md", "c.md"]})");
  writeText(file("outline.json"), "{\"file\": \"b.md\"}\n");
  test::openTreeToOthers(tmp.path());
  // In a sticky folder only its owner may remove a file: c.md is root's.
  fs::permissions(file("manuscript"), fs::perms::all | fs::perms::sticky_bit);
  Result<ProjectMeta> stopped;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    // Written inside the block, so these two belong to the ordinary user and can be removed in the
    // sticky folder, unlike c.md from before.
    writeText(file("manuscript/a.md"), "# A\n");
    writeText(file("manuscript/b.md"), "# B\n");
    stopped = setManuscriptFormat(app.services(), unwatched, path, "txt");
  }
  ASSERT_FALSE(stopped);
  // The message shows that the switch got as far as the removal. It leaves c.md and c.txt side by
  // side, the state in which the rerun has to start.
  EXPECT_EQ(stopped.error().message,
            "remove " + file("manuscript/c.md").string() + ": Operation not permitted");
  EXPECT_EQ(readText(file("manuscript/c.txt")), "C\n\n");
  EXPECT_TRUE(fs::exists(file("manuscript/c.md")));
  EXPECT_EQ(format(), "md");

  // The ordinary user's block has ended and this runs as root, which may remove c.md in spite of
  // the sticky bit.
  auto saved = setManuscriptFormat(app.services(), unwatched, path, "txt");
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_FALSE(fs::exists(file("manuscript/c.md")));
  EXPECT_EQ(readText(file("manuscript/c.txt")), "C\n\n");
  // The first run stopped before it renamed any entries, so the rerun has to do so for a and b as
  // well, both here and in the outline.
  EXPECT_EQ(*readManuscriptOrder(book).chapters,
            (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(readText(file("outline.json")), "{\"file\": \"b.txt\"}\n");
  EXPECT_EQ(format(), "txt");
}

TEST_F(FormatSwitchTest, AnOrderThatCannotBeWrittenStopsBeforeTheOutline) {
  writeText(file("manuscript/a.md"), "# A\n");
  fs::create_directories(file("manuscript/order.json"));  // no file can replace a folder
  const std::string outline = "{\"file\": \"a.md\"}\n";
  writeText(file("outline.json"), outline);

  // The documents are converted by the time the order fails. The outline must still name a.md and
  // the format must still be md, so that a later run sees there is work left.
  ASSERT_FALSE(setManuscriptFormat(app.services(), unwatched, path, "txt"));
  EXPECT_EQ(readText(file("manuscript/a.txt")), "A\n\n");
  EXPECT_EQ(readText(file("outline.json")), outline);
  EXPECT_EQ(format(), "md");
}

TEST_F(FormatSwitchTest, ANonProjectIsRefused) {
  fs::remove(file("project.json"));
  writeText(file("manuscript/c.md"), "# C\n");
  auto saved = setManuscriptFormat(app.services(), unwatched, path, "txt");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message,
            "this folder is not an Oakscribe project (no project.json found)");
  // The project is checked before any document is touched.
  EXPECT_TRUE(fs::exists(file("manuscript/c.md")));
}

// Saves keep coming while a long switch runs. A save must never land in a
// document between the switch reading it and removing it (lost words), and
// a goal saved meanwhile must survive the switch's own save of project.json.
TEST_F(FormatSwitchTest, SavesDuringTheSwitchAreKept) {
  constexpr int kChapters = 300;
  // Adding 1000 gives every number four digits, from chapter-1000 to chapter-1299, so that sorting
  // by name is sorting by number. The wait below relies on chapter-1000 being converted early.
  auto name = [](int n) { return "chapter-" + std::to_string(1000 + n); };
  for (int n = 0; n < kChapters; ++n) {
    writeText(file("manuscript/" + name(n) + ".md"), "# C" + std::to_string(n) + "\n\nold\n");
  }
  std::atomic<bool> done = false;
  std::vector<int> written;
  // Only this thread touches the list of written chapters until the join, so just the flag has to
  // be atomic.
  std::thread saves([&] {
    // Wait until the switch is under way, then save from the last chapter
    // down, towards the one it is converting.
    while (!done && !fs::exists(file("manuscript/" + name(0) + ".txt"))) std::this_thread::yield();
    auto meta = readProjectMeta(book).value();
    meta.wordCountGoal = 12345;
    EXPECT_TRUE(saveProjectMeta(path, meta));
    for (int n = kChapters - 1; n >= 0 && !done; --n) {
      // Only saves that reported success are noted, as a refused save has promised nothing. How
      // many get in depends on timing.
      if (writeChapter(path, name(n) + ".md", "# C\n\nlate " + std::to_string(n) + "\n")) {
        written.push_back(n);
      }
    }
  });
  auto switched = setManuscriptFormat(app.services(), unwatched, path, "txt");
  done = true;
  saves.join();
  ASSERT_TRUE(switched) << switched.error().message;
  for (int n : written) {
    SCOPED_TRACE(name(n));
    std::string late = "late " + std::to_string(n);
    std::string txt = readText(file("manuscript/" + name(n) + ".txt"));
    // A save that came before the conversion must be in the .txt; a later one may stand in a .md
    // beside it. Either will do, and only text found in neither is lost.
    std::string md = fs::exists(file("manuscript/" + name(n) + ".md"))
                         ? readText(file("manuscript/" + name(n) + ".md"))
                         : "";
    EXPECT_TRUE(txt.find(late) != std::string::npos || md.find(late) != std::string::npos);
  }
  ProjectMeta saved = readProjectMeta(book).value();
  // Both threads save project.json: the goal comes from the saving thread and the format from the
  // switch, and neither may undo the other.
  EXPECT_EQ(saved.wordCountGoal, 12345);
  EXPECT_EQ(saved.manuscriptFormat, "txt");
}

}  // namespace
}  // namespace oak
