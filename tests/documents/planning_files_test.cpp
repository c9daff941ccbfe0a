#include "documents/planning_files.h"

#include <gtest/gtest.h>

#include "documents/board_item_cap.h"
#include "store/files.h"
#include "store/seeds.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::writeText;

class PlanningFiles : public test::ProjectTest {
 protected:
  PlanningFiles() {
    // Start from an empty folder: every file and folder below is made by
    // the operation under test.
    fs::remove_all(book);
    fs::create_directories(book);
  }
};

TEST_F(PlanningFiles, MissingBoardsReadAsTheirSeedsAndAreNotCreated) {
  const std::pair<const char*, Result<std::string>> cases[] = {
      {"outline", readOutline(path)},
      {"note board", readNoteBoard(path)},
      {"locations", readWorldFile(path, "locations.json")},
      {"lore", readWorldFile(path, "lore.json")},
      {"atlas", readAtlas(path)},
  };
  const std::string seeds[] = {outlineSeed(), noteBoardSeed(), locationsSeed(), loreSeed(),
                               atlasSeed()};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    ASSERT_TRUE(cases[i].second) << cases[i].second.error().message;
    EXPECT_EQ(*cases[i].second, seeds[i]);
  }
  EXPECT_TRUE(tree().empty());
}

TEST_F(PlanningFiles, WritesPassTheTextThroughUnchanged) {
  const std::string text = "not JSON at all \xff\n";
  fs::create_directories(file("worldbuilding"));
  ASSERT_TRUE(writeOutline(path, text));
  ASSERT_TRUE(writeNoteBoard(path, text + "2"));
  ASSERT_TRUE(writeWorldFile(path, "lore.json", text + "3"));
  ASSERT_TRUE(writeAtlas(path, text + "4"));
  EXPECT_EQ(readOutline(path).value(), text);
  EXPECT_EQ(readNoteBoard(path).value(), text + "2");
  EXPECT_EQ(readWorldFile(path, "lore.json").value(), text + "3");
  EXPECT_EQ(readAtlas(path).value(), text + "4");
  EXPECT_EQ(readText(file("outline.json")), text);
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(PlanningFiles, BoardsOverTheItemCapReachTheInterfaceCutAndStayWholeOnDisk) {
  std::string vast = R"({"notes":[)";
  for (std::size_t i = 0; i < boardItemCap + 50; ++i) vast += i ? ",0" : "0";
  vast += "]}";
  const std::string expected = *prefixWithinCap(vast, boardItemCap + 1);
  const char* files[] = {"outline.json", "noteboard.json", "worldbuilding/atlas.json",
                         "characters/a.json", "worldbuilding/codex/a.json"};
  fs::create_directories(file("characters"));
  fs::create_directories(file("worldbuilding/codex"));
  for (const char* name : files) writeText(file(name), vast);
  EXPECT_EQ(readOutline(path).value(), expected);
  EXPECT_EQ(readNoteBoard(path).value(), expected);
  EXPECT_EQ(readAtlas(path).value(), expected);
  EXPECT_EQ(readCharacter(path, "a.json").value(), expected);
  EXPECT_EQ(readCodexEntry(path, "a.json").value(), expected);
  for (const char* name : files) EXPECT_EQ(readText(file(name)), vast) << name;
}

TEST_F(PlanningFiles, WritesMakeOnlyTheFoldersTheyOwn) {
  auto character = writeCharacter(path, "character-01.json", "{}");
  ASSERT_FALSE(character);
  EXPECT_TRUE(character.error().message.ends_with(": No such file or directory"));
  auto world = writeWorldFile(path, "locations.json", "{}");
  ASSERT_FALSE(world);
  EXPECT_TRUE(world.error().message.ends_with(": No such file or directory"));
  EXPECT_TRUE(tree().empty());

  ASSERT_TRUE(writeCodexEntry(path, "entry-01.json", "{\"a\":1}"));
  EXPECT_EQ(readText(file("worldbuilding/codex/entry-01.json")), "{\"a\":1}");
  fs::remove_all(file("worldbuilding"));
  ASSERT_TRUE(writeAtlas(path, "{}"));
  EXPECT_EQ(tree(), (std::vector<std::string>{"worldbuilding", "worldbuilding/atlas.json"}));

  fs::create_directories(file("characters"));
  ASSERT_TRUE(writeCharacter(path, "Ada", "{}"));
  EXPECT_EQ(readCharacter(path, "Ada").value(), "{}");
}

TEST_F(PlanningFiles, MissingEntriesAreNotFound) {
  fs::create_directories(file("characters"));
  auto character = readCharacter(path, "gone.json");
  ASSERT_FALSE(character);
  EXPECT_EQ(character.error().message,
            "open " + file("characters/gone.json").string() + ": No such file or directory");
  EXPECT_FALSE(readCodexEntry(path, "gone.json"));
}

TEST_F(PlanningFiles, ListsJsonFilesOfExactlyThatCase) {
  for (const char* name : {"a.json", "B.json", "c.JSON", "notes.txt", "x.json/inner.json"}) {
    writeText(file("characters") / name, "{}");
    writeText(file("worldbuilding/codex") / name, "{}");
  }
  const std::vector<std::string> want = {"B.json", "a.json"};
  EXPECT_EQ(listCharacters(path).value(), want);
  EXPECT_EQ(listCodexEntries(path).value(), want);

  fs::remove_all(book);
  EXPECT_TRUE(listCharacters(path).value().empty());
  EXPECT_TRUE(listCodexEntries(path).value().empty());
}

TEST_F(PlanningFiles, EntryFieldsAreReadLenientlyFromTheListedFiles) {
  const std::vector<std::string> keys = {"name", "role"};
  const struct {
    const char* file;
    std::string content;
    std::vector<std::string> values;
  } cases[] = {
      {"a.json", R"({"name": "Ada", "role": "Pilot", "bio": "x"})", {"Ada", "Pilot"}},
      {"b.json", R"({"role": "Cook"})", {"", "Cook"}},
      {"c.json", R"({"name": 3, "role": null})", {"", ""}},
      {"d.json", R"({"name": "first", "name": "last"})", {"last", ""}},
      {"e.json", "{ not json", {"", ""}},
      {"f.json", R"(["Ada"])", {"", ""}},
      {"g.json", "{\"name\": \"A\xff\"}", {"A\xEF\xBF\xBD", ""}},
      {"h.json", "", {"", ""}},
  };
  std::vector<EntryFields> want;
  for (const auto& one : cases) {
    writeText(file("characters") / one.file, one.content);
    want.push_back({one.file, one.values});
  }
  // Too large to read counts as unreadable; what ListCharacters leaves out
  // (links, folders, other endings) is left out here too.
  writeText(file("characters/i.json"), R"({"name": "Big"})");
  fs::resize_file(file("characters/i.json"), kMaxFileBytes + 1);
  want.push_back({"i.json", {"", ""}});
  writeText(tmp / "outside.json", R"({"name": "Outside"})");
  fs::create_symlink(tmp / "outside.json", file("characters/link.json"));
  fs::create_directories(file("characters/folder.json"));
  writeText(file("characters/notes.txt"), R"({"name": "Notes"})");

  auto listed = listEntryFields(path, "character", keys);
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(*listed, want);

  writeText(file("worldbuilding/codex/entry-01.json"), R"({"title": "Ash", "category": "Magic"})");
  EXPECT_EQ(listEntryFields(path, "codex", {"category", "title", "body"}).value(),
            (std::vector<EntryFields>{{"entry-01.json", {"Magic", "Ash", ""}}}));
  fs::remove_all(file("worldbuilding"));
  EXPECT_TRUE(listEntryFields(path, "codex", keys).value().empty());
  EXPECT_EQ(listEntryFields(path, "chapter", keys).error().message,
            "unknown entry kind: \"chapter\"");
}

TEST_F(PlanningFiles, RefusedNamesTouchNothing) {
  fs::create_directories(file("characters"));
  fs::create_directories(file("worldbuilding/maps"));
  writeText(file("worldbuilding/Lore.json"), "{}");
  const std::vector<std::string> before = tree();
  for (const std::string bad : {"", "..", ".x.json", "../outline.json", "a/b"}) {
    SCOPED_TRACE(bad);
    const std::string message = "invalid filename: " + quote(bad);
    EXPECT_EQ(readCharacter(path, bad).error().message, message);
    EXPECT_EQ(writeCharacter(path, bad, "x").error().message, message);
    EXPECT_EQ(readCodexEntry(path, bad).error().message, message);
    EXPECT_EQ(writeCodexEntry(path, bad, "x").error().message, message);
    EXPECT_EQ(readMapImage(path, bad).error().message, message);
  }
  for (const std::string bad : {"Lore.json", "atlas.json", "../outline.json", "lore.json\n"}) {
    SCOPED_TRACE(bad);
    const std::string message = "unknown worldbuilding file: " + quote(bad);
    EXPECT_EQ(readWorldFile(path, bad).error().message, message);
    EXPECT_EQ(writeWorldFile(path, bad, "x").error().message, message);
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(PlanningFiles, ImportedMapsGetFreeSluggedNames) {
  writeText(tmp / "pick" / "My Map.PNG", std::string("\x89PNG\r\n\x1a\n\0bytes", 14));
  writeText(tmp / "pick" / "???.Svg", "<svg/>");
  writeText(tmp / "pick" / "noext", "raw");
  const std::pair<fs::path, const char*> cases[] = {
      {tmp / "pick" / "My Map.PNG", "map-my-map.png"},
      {tmp / "pick" / "My Map.PNG", "map-my-map-restored.png"},
      {tmp / "pick" / "My Map.PNG", "map-my-map-restored-2.png"},
      {tmp / "pick" / "???.Svg", "map-untitled-project.svg"},
      {tmp / "pick" / "noext", "map-noext"},
  };
  for (const auto& [chosen, stored] : cases) {
    shell.queueAnswers({chosen.string()});
    auto name = importMapImage(app.services(), path);
    ASSERT_TRUE(name) << name.error().message;
    EXPECT_EQ(*name, stored);
    EXPECT_EQ(readText(file("worldbuilding/maps") / stored), readText(chosen));
  }
  const ShownDialog dialog = shell.shownDialogs().at(0);
  EXPECT_EQ(dialog.kind, "open");
  EXPECT_EQ(dialog.title, "Choose a map image");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Images (*.png;*.jpg;*.jpeg;*.gif;*.webp;*.svg)");
  EXPECT_EQ(dialog.filters[0].pattern, "*.png;*.jpg;*.jpeg;*.gif;*.webp;*.svg");
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(PlanningFiles, ImportingNothingChangesNothing) {
  EXPECT_EQ(importMapImage(app.services(), path).value(), "");  // cancelled
  shell.queueAnswers({(tmp / "gone.png").string()});
  auto missing = importMapImage(app.services(), path);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "open " + (tmp / "gone.png").string() + ": No such file or directory");
  EXPECT_TRUE(tree().empty());
}

TEST_F(PlanningFiles, MapImagesReadAsTheirBytes) {
  writeText(file("worldbuilding/maps/b.bmp"), std::string("\0\xff", 2));
  EXPECT_EQ(readMapImage(path, "b.bmp").value(), std::string("\0\xff", 2));
  EXPECT_FALSE(readMapImage(path, "gone.png"));
}

TEST(MapImageMime, ByLowerCasedExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {".png", "image/png"},
      {".JPG", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".WebP", "image/webp"},
      {".svg", "image/svg+xml"},
      {".bmp", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [ext, mime] : cases) EXPECT_EQ(mapImageMime(ext), mime) << ext;
}

TEST_F(PlanningFiles, ImportNotesTextReadsTheChosenFile) {
  writeText(tmp / "notes.md", "- one\n- two\n");
  shell.queueAnswers({(tmp / "notes.md").string(), ""});
  EXPECT_EQ(importNotesText(app.services()).value(), "- one\n- two\n");
  EXPECT_EQ(importNotesText(app.services()).value(), "");
  const ShownDialog dialog = shell.shownDialogs().at(0);
  EXPECT_EQ(dialog.title, "Choose a notes file");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Text files (*.txt;*.md;*.markdown;*.csv)");
  EXPECT_EQ(dialog.filters[0].pattern, "*.txt;*.md;*.markdown;*.csv");
  EXPECT_TRUE(tree().empty());
}

}  // namespace
}  // namespace oak
