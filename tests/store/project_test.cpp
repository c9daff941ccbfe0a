/*
 * Checks how a book's folder is laid out, read, created, opened, loaded and saved, by running the
 * store functions on real files in temporary folders and comparing exact texts. Scoped helpers set
 * the umask or an environment variable for a test and put it back, as both belong to the whole
 * process. Tests that need folder dialogs queue the answers on a scripted shell first, then look
 * at the result, the dialogs shown and the files on disk. The grant tests share a recording object
 * with their Apps to see which folders were remembered.
 */
#include "store/project.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "store/folder_grants.h"
#include "store/open_book.h"
#include "store/seeds.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

const FocusSettings kDefaultFocus{};

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(ScaffoldProject, MakesTheLayoutWithTheExactSeeds) {
  // Makes the mode check below independent of the caller's umask: folders requested with 0777 come
  // out as 0777 & ~022 = 0755.
  UmaskScope mask(022);
  TempDir tmp;
  ProjectMeta meta = newProjectMeta("Night Ferry");
  ASSERT_TRUE(scaffoldProject(tmp / "night-ferry", meta));
  fs::path book = tmp / "night-ferry";

  // The number is the byte count of the expected text itself, so an accidental edit of the literal
  // is caught as well: "# Chapter 1" is 11 bytes and two newlines make 13.
  const std::tuple<const char*, std::string, std::size_t> seeds[] = {
      {"outline.json", "{\n  \"version\": 1,\n  \"outlines\": []\n}\n", 37},
      {"noteboard.json",
       "{\n  \"version\": 1,\n  \"defaultColor\": \"#bfbfbf\",\n  \"notes\": [],\n"
       "  \"threads\": []\n}\n",
       80},
      {"worldbuilding/locations.json", "{\n  \"locations\": []\n}\n", 22},
      {"worldbuilding/lore.json", "{\n  \"entries\": []\n}\n", 20},
      {"manuscript/chapter-01.md", "# Chapter 1\n\n", 13},
  };
  for (const auto& [name, text, size] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readText(book / name), text);
    EXPECT_EQ(text.size(), size);
  }
  EXPECT_EQ(atlasSeed(),
            "{\n  \"version\": 1,\n  \"mapImage\": \"\",\n  \"pins\": [],\n  \"regions\": []\n}\n");
  EXPECT_EQ(atlasSeed().size(), 68u);

  for (const char* folder : {"manuscript", "characters", "worldbuilding", "worldbuilding/codex"}) {
    struct stat info {};
    ASSERT_EQ(::stat((book / folder).c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    // 07777 strips the file type bits but keeps setuid, setgid and sticky, so a folder with mode
    // 02755 would fail too.
    EXPECT_EQ(info.st_mode & 07777, 0755u) << folder;
  }

  // Compared as text, not parsed, which also fixes key order, indentation and the final newline.
  // createdAt fills both stamps because a new book starts with the two equal.
  EXPECT_EQ(readText(book / "project.json"),
            "{\n  \"name\": \"Night Ferry\",\n  \"author\": \"\",\n  \"description\": \"\",\n"
            "  \"wordCountGoal\": 80000,\n  \"dailyWordGoal\": 500,\n"
            "  \"createdAt\": \"" +
                meta.createdAt + "\",\n  \"updatedAt\": \"" + meta.createdAt +
                "\",\n  \"focus\": {\n    \"dimSentences\": true,\n    \"typewriter\": true,\n"
                "    \"dimTitle\": true,\n    \"hideWordCount\": true,\n"
                "    \"dimSentencesAlways\": false,\n    \"typewriterAlways\": false,\n"
                "    \"dimTitleAlways\": false,\n    \"hideWordCountAlways\": false\n  },\n"
                "  \"manuscriptFormat\": \"md\"\n}\n");
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

struct MetaCase {
  const char* name;
  std::string json;
  ProjectMeta want;
};

// Builds the expected value from the two normalised defaults. The change runs last so that it can
// override them, and because focus is already set the lambdas can reach through m.focus->.
ProjectMeta metaWith(auto change) {
  ProjectMeta meta;
  meta.focus = kDefaultFocus;
  meta.manuscriptFormat = "md";
  change(meta);
  return meta;
}

// Missing or null focus gets the defaults, and a partial one keeps defaults for the switches it
// leaves out. The format match is exact: "txt" stays, while "TXT" and "rtf" become "md".
TEST(ReadProjectMeta, NormalisesFocusAndFormat) {
  const MetaCase cases[] = {
      {"empty object", "{}", metaWith([](ProjectMeta&) {})},
      {"null focus", R"({"focus": null})", metaWith([](ProjectMeta&) {})},
      {"bare null", "null", metaWith([](ProjectMeta&) {})},
      {"upper-case TXT", R"({"manuscriptFormat": "TXT"})", metaWith([](ProjectMeta&) {})},
      {"unknown format", R"({"manuscriptFormat": "rtf"})", metaWith([](ProjectMeta&) {})},
      {"txt stays", R"({"manuscriptFormat": "txt"})",
       metaWith([](ProjectMeta& m) { m.manuscriptFormat = "txt"; })},
      {"partial focus", R"({"focus": {"typewriter": false}})",
       metaWith([](ProjectMeta& m) { m.focus->typewriter = false; })},
      {"always switch only", R"({"focus": {"dimTitleAlways": true}})",
       metaWith([](ProjectMeta& m) { m.focus->dimTitleAlways = true; })},
      {"fields as they stand, unknown keys dropped",
       R"({"name": " Ash ", "author": "K", "description": "d", "wordCountGoal": -3,
           "dailyWordGoal": 7, "createdAt": "x", "updatedAt": "y", "extra": [1]})",
       metaWith([](ProjectMeta& m) {
         m.name = " Ash ";
         m.author = "K";
         m.description = "d";
         m.wordCountGoal = -3;
         m.dailyWordGoal = 7;
         m.createdAt = "x";
         m.updatedAt = "y";
       })},
  };
  TempDir tmp;
  for (const MetaCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(tmp / "project.json", c.json);
    auto meta = readProjectMeta(tmp.path());
    ASSERT_TRUE(meta) << meta.error().message;
    EXPECT_EQ(*meta, c.want);
  }
}

TEST(ReadProjectMeta, RefusesWhatIsNotAProject) {
  // Only the start of each message is compared, so further parser detail may follow. The last text
  // is 9 characters long, so the parse error at column 10 is just past its end.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"wordCountGoal": "many"})",
       "project.json is not valid JSON: cannot use a string as an integer for the field "
       "\"wordCountGoal\""},
      {R"({"focus": {"typewriter": "no"}})",
       "project.json is not valid JSON: cannot use a string as a boolean for the field "
       "\"typewriter\""},
      {"[]", "project.json is not valid JSON: cannot use an array as project metadata"},
      {"{\"name\": ", "project.json is not valid JSON: parse error at line 1, column 10"},
  };
  TempDir tmp;
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    writeText(tmp / "project.json", json);
    auto meta = readProjectMeta(tmp.path());
    ASSERT_FALSE(meta);
    EXPECT_TRUE(meta.error().message.starts_with(message)) << meta.error().message;
  }
  auto missing = readProjectMeta(tmp / "elsewhere");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "this folder is not an Oakscribe project (no project.json found)");
}

TEST(CheckNotInsideBook, LooksForABookFromTheFolderUp) {
  TempDir tmp;
  // The file holds no name, so the “My Book” in the message has to come from the folder.
  writeText(tmp / "shelf" / "My Book" / "project.json", "{}");
  fs::create_directories(tmp / "shelf" / "My Book" / "manuscript" / "deep");
  fs::create_directories(tmp / "shelf" / "other");
  const std::string inside =
      "that folder is inside your book “My Book”. Choose a folder outside it — Documents works "
      "well";
  // An empty message means the folder is allowed. Appending "" gives a path with a trailing slash,
  // whose last component is empty, yet the book must still be named. A folder that does not exist
  // yet is accepted when nothing above it is a book.
  const std::pair<fs::path, std::string> cases[] = {
      {tmp / "shelf" / "My Book", inside},
      {tmp / "shelf" / "My Book" / "", inside},
      {tmp / "shelf" / "My Book" / "manuscript" / "deep", inside},
      {tmp / "shelf" / "other" / ".." / "My Book" / "manuscript", inside},
      {tmp / "shelf" / "other", ""},
      {tmp / "shelf", ""},
      {tmp / "shelf" / "not-made-yet", ""},
  };
  for (const auto& [folder, message] : cases) {
    SCOPED_TRACE(folder);
    auto checked = checkNotInsideBook(folder);
    EXPECT_EQ(checked ? "" : checked.error().message, message);
  }
}

// Sets (or with nullptr removes) an environment variable for one test and
// puts the old value back.
class EnvScope {
 public:
  // Copies the old value before changing anything, because setenv may invalidate the pointer
  // getenv returned. The name is kept as a bare pointer and must outlive the object, as the string
  // literals used here do.
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvScope() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  // Empty when the variable was not set, which the destructor answers with unsetenv; a variable
  // set to "" is put back as "".
  std::optional<std::string> saved_;
};

TEST(BooksFolder, IsDocumentsInTheHomeFolder) {
  {
    EnvScope home("HOME", "/home/writer");
    EXPECT_EQ(booksFolder(), "/home/writer/Documents");
  }
  EnvScope none("HOME", nullptr);
  // Without HOME the account's home folder is taken from the user database.
  EXPECT_TRUE(booksFolder().ends_with("/Documents")) << booksFolder();
}

// Gives each test its own folder, dialogs and App. app is declared last and so destroyed first,
// while the shell it was handed by pointer still exists.
class ProjectOperations : public ::testing::Test {
 protected:
  ProjectOperations() { app.services().startShell(&shell); }
  TempDir tmp;
  ScriptedShell shell;
  App app{test::testFacilities()};
};

TEST_F(ProjectOperations, CreateProjectTrimsTheNameAndSlugsTheFolder) {
  EnvScope home("HOME", tmp.path().c_str());
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"  Café Noir!  ", "caf-noir", "Café Noir!"},
      {"???", "untitled-project", "???"},
  };
  for (const auto& [typed, folder, name] : cases) {
    SCOPED_TRACE(typed);
    shell.queueAnswers({tmp.path().string()});
    auto project = createProject(app.services(), typed);
    ASSERT_TRUE(project) << project.error().message;
    ASSERT_TRUE(project->has_value());
    const Project& p = **project;
    EXPECT_EQ(p.path, (tmp / folder).string());
    EXPECT_EQ(p.meta.name, name);
    EXPECT_EQ(p.meta.wordCountGoal, 80000);
    EXPECT_EQ(p.meta.dailyWordGoal, 500);
    EXPECT_EQ(p.meta.createdAt, p.meta.updatedAt);
    EXPECT_EQ(p.meta.focus, kDefaultFocus);
    EXPECT_EQ(p.meta.manuscriptFormat, "md");
    EXPECT_EQ(readProjectMeta(p.path).value(), p.meta);
    EXPECT_EQ(readText(tmp / folder / "manuscript" / "chapter-01.md"), "# Chapter 1\n\n");
  }
  auto dialogs = shell.shownDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].kind, "folder");
  EXPECT_EQ(dialogs[0].title, "Choose where to create your project");
  EXPECT_EQ(dialogs[0].defaultDir, (tmp / "Documents").string());
  EXPECT_TRUE(dialogs[0].canCreateFolders);
}

TEST_F(ProjectOperations, CreateProjectRefusals) {
  writeText(tmp / "caf-noir" / "keep.txt", "mine");
  writeText(tmp / "book" / "project.json", "{}");
  writeText(tmp / "a-file", "x");
  struct Case {
    const char* name;
    const char* typed;
    std::string chosen;
    std::string message;
  };
  // No answer is queued: a blank name has to be refused before a dialog appears.
  auto empty = createProject(app.services(), " \t ");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "project name cannot be empty");
  EXPECT_TRUE(shell.shownDialogs().empty()) << "no dialog for an empty name";

  // These are refused after the dialog. The folder chosen in the second case does not exist, so
  // the book is found by going up from it. In the third a regular file stands where the parent
  // folder should be: nothing named "sequel" can exist there, so the failure comes from mkdir
  // (ENOTDIR).
  const Case cases[] = {
      {"folder exists", "Café Noir", tmp.path().string(),
       "a folder named \"caf-noir\" already exists there"},
      {"inside a book", "Sequel", (tmp / "book" / "manuscript").string(),
       "that folder is inside your book “book”. Choose a folder outside it — Documents works "
       "well"},
      {"scaffolding fails", "Sequel", (tmp / "a-file").string(),
       "could not create project: mkdir " + (tmp / "a-file" / "sequel" / "manuscript").string() +
           ": Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.queueAnswers({c.chosen});
    auto project = createProject(app.services(), c.typed);
    ASSERT_FALSE(project);
    EXPECT_EQ(project.error().message, c.message);
  }
  EXPECT_EQ(readText(tmp / "caf-noir" / "keep.txt"), "mine");
  EXPECT_FALSE(fs::exists(tmp / "book" / "manuscript" / "sequel"));
}

TEST_F(ProjectOperations, CancelledDialogsResolveWithNothing) {
  // With no answer queued the shell acts as if the dialog was cancelled. That is a success holding
  // an empty optional, not an error, so callers must check both layers.
  auto created = createProject(app.services(), "Book");
  ASSERT_TRUE(created);
  EXPECT_FALSE(created->has_value());
  auto opened = openProject(app.services());
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->has_value());
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(ProjectOperations, DialogErrorsReachTheCaller) {
  App noShell{test::testFacilities()};
  EXPECT_EQ(createProject(noShell.services(), "Book").error().message,
            "the desktop shell is not running");
  EXPECT_EQ(openProject(noShell.services()).error().message, "the desktop shell is not running");
}

TEST_F(ProjectOperations, OpenProjectLoadsTheChosenFolder) {
  writeText(tmp / "book" / "project.json", R"({"name": "Ash", "manuscriptFormat": "txt"})");
  shell.queueAnswers({(tmp / "book").string(), (tmp / "plain").string()});
  auto opened = openProject(app.services());
  ASSERT_TRUE(opened) << opened.error().message;
  ASSERT_TRUE(opened->has_value());
  EXPECT_EQ((*opened)->path, (tmp / "book").string());
  EXPECT_EQ((*opened)->meta.name, "Ash");
  EXPECT_EQ((*opened)->meta.manuscriptFormat, "txt");

  auto notABook = openProject(app.services());
  ASSERT_FALSE(notABook);
  EXPECT_EQ(notABook.error().message,
            "this folder is not an Oakscribe project (no project.json found)");

  auto dialog = shell.shownDialogs().at(0);
  EXPECT_EQ(dialog.title, "Open a project folder");
  EXPECT_EQ(dialog.defaultDir, "");
  EXPECT_FALSE(dialog.canCreateFolders);
}

TEST_F(ProjectOperations, LoadProjectAsksForPermissionWhenRefused) {
  // The ordinary user has to be able to pass through the temporary folder; otherwise the refusal
  // could come from there and not from project.json.
  test::openToOthers(tmp.path());
  writeText(tmp / "book" / "project.json", "{}");
  fs::permissions(tmp / "book" / "project.json", fs::perms::none);
  Result<Project> loaded;
  {
    // Permission bits do not stop root, so when the tests run as root the read must be done as
    // another user for perms::none to count.
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    loaded = loadProject(app.services(), (tmp / "book").string());
  }
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message,
            "The system needs your permission to open this folder again. Use “Open Project” "
            "and choose it once more");

  writeText(tmp / "broken" / "project.json", "{");
  EXPECT_TRUE(loadProject(app.services(), (tmp / "broken").string())
                  .error()
                  .message.starts_with("project.json is not valid JSON: "));
}

// A program killed mid-write leaves its temporary file; opening the book
// clears those a minute old from the folders it writes into, and nothing else.
TEST_F(ProjectOperations, OpeningABookClearsOldTemporaryFiles) {
  const fs::path book = tmp / "book";
  ASSERT_TRUE(scaffoldProject(book, newProjectMeta("Book")));
  writeText(tmp / "outside.md", "kept");
  enum class Kind { file, link, folder };
  struct Case {
    const char* name;
    Kind kind;
    bool old;  // a minute old
    bool removed;
  };
  // In these cases a name qualifies with .tmp- and up to ten digits: 1234567890 goes, while the
  // eleven digits of 12345678901 and the word notes stay. Matching entries also stay when they are
  // fresh, are a link or a folder, or lie in .git or research, which are not among the folders a
  // book writes into.
  const Case cases[] = {
      {".tmp-1234567890", Kind::file, true, true},
      {"manuscript/.tmp-42", Kind::file, true, true},
      {"manuscript/scenes/.tmp-7", Kind::file, true, true},
      {"worldbuilding/codex/.tmp-8", Kind::file, true, true},
      {".trash/items/.tmp-9", Kind::file, true, true},
      {"characters/.tmp-55", Kind::file, false, false},
      {"manuscript/.tmp-notes", Kind::file, true, false},
      {"manuscript/.tmp-12345678901", Kind::file, true, false},
      {"manuscript/.tmp-77", Kind::link, true, false},
      {"characters/.tmp-88", Kind::folder, true, false},
      {".git/.tmp-99", Kind::file, true, false},
      {"research/.tmp-100", Kind::file, true, false},
  };
  // Twice the one-minute limit, so a slow run cannot change the outcome for the aged entries.
  const timespec twoMinutesAgo{std::time(nullptr) - 120, 0};
  const timespec times[] = {twoMinutesAgo, twoMinutesAgo};
  for (const Case& c : cases) {
    const fs::path at = book / c.name;
    fs::create_directories(at.parent_path());
    if (c.kind == Kind::link) fs::create_symlink(tmp / "outside.md", at);
    if (c.kind == Kind::folder) fs::create_directories(at);
    if (c.kind == Kind::file) writeText(at, "half a chapter");
    // Ageing comes last because writing the content sets the modification time to now.
    if (c.old) {
      // Without AT_SYMLINK_NOFOLLOW the target outside.md would be aged and the link stay fresh,
      // and the link would then survive for its age instead of for being a link.
      ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
  }

  ASSERT_TRUE(loadProject(app.services(), book.string()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // symlink_status looks at the link itself; plain exists would follow it and report on
    // outside.md.
    EXPECT_EQ(fs::exists(fs::symlink_status(book / c.name)), !c.removed);
  }
  EXPECT_EQ(readText(tmp / "outside.md"), "kept");
}

TEST_F(ProjectOperations, SaveProjectMetaStampsAndNormalises) {
  writeText(tmp / "book" / "project.json", "{}");
  ProjectMeta given;
  given.name = "Ash";
  given.createdAt = "2020-01-02T03:04:05Z";
  given.updatedAt = "2999-01-01T00:00:00Z";
  given.manuscriptFormat = "TXT";
  // Taken before the save as a lower bound. Stamps written like the ones above have a fixed width
  // with the largest unit first, so comparing them as text compares times; >= is needed because
  // both may fall in the same second.
  std::string before = nowStamp();
  auto saved = saveProjectMeta((tmp / "book").string(), given);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->createdAt, "2020-01-02T03:04:05Z");
  EXPECT_GE(saved->updatedAt, before);
  // The given stamp would fail this: "2999-01-01T00:00:00Z" is longer than its prefix "2999" and
  // so sorts after it.
  EXPECT_LT(saved->updatedAt, "2999");
  EXPECT_EQ(saved->focus, kDefaultFocus);
  EXPECT_EQ(saved->manuscriptFormat, "md");
  EXPECT_EQ(readText(tmp / "book" / "project.json"), encodeJSON(Json(*saved)));
  EXPECT_TRUE(test::tempLeftovers(tmp.path()).empty());
}

TEST_F(ProjectOperations, FailedSaveKeepsTheOldFile) {
  auto missing = saveProjectMeta((tmp / "gone").string(), ProjectMeta{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "could not save project: open " +
                                         (tmp / "gone" / "project.json").string() +
                                         ": No such file or directory");

  test::openToOthers(tmp.path());
  writeText(tmp / "book" / "project.json", "{\"name\": \"Old\"}");
  // Mode 0505 takes write permission from the folder, not from the file, so the ordinary user can
  // read the book but cannot create, rename or remove entries in it.
  fs::permissions(tmp / "book", fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  Result<ProjectMeta> saved;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    ProjectMeta meta;
    meta.name = "New";
    saved = saveProjectMeta((tmp / "book").string(), meta);
  }
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().message.starts_with("could not save project: "));
  EXPECT_TRUE(saved.error().message.ends_with(": Permission denied"));
  EXPECT_EQ(readText(tmp / "book" / "project.json"), "{\"name\": \"Old\"}");
}

// Records which folders get a grant and which grants are opened.
class RecordingBookmarks final : public BookmarkPlatform {
 public:
  std::optional<std::string> createBookmark(const std::string& folder) override {
    remembered.push_back(folder);
    return "grant:" + folder;
  }
  std::optional<Opened> openBookmark(const std::string& data) override {
    opened.push_back(data);
    // Undoes createBookmark: dropping the 6 characters of "grant:" turns "grant:/tmp/ash" back
    // into "/tmp/ash".
    return Opened{data.substr(6), false};
  }
  std::vector<std::string> remembered, opened;
};

TEST(ProjectGrants, FoldersAreRememberedOnlyOnceAProjectIsThere) {
  TempDir tmp;
  // Keeps configuration files inside the temporary folder, which outlives both Apps, so what the
  // first run stores there is still present for the later one.
  EnvScope configHome("XDG_CONFIG_HOME", (tmp / "config").c_str());
  auto bookmarks = std::make_shared<RecordingBookmarks>();
  ScriptedShell shell;
  const std::string book = (tmp / "ash").string(), plain = (tmp / "plain").string();
  {
    App app(test::testFacilities(makeMemorySecretBackend(), bookmarks));
    app.services().startShell(&shell);
    shell.queueAnswers({tmp.path().string(), plain, book});
    ASSERT_TRUE(createProject(app.services(), "Ash").value());
    EXPECT_FALSE(openProject(app.services()));  // not a project: no grant
    ASSERT_TRUE(openProject(app.services()).value());
    // book appears twice, once for creating and once for opening. Creating remembers the new
    // project folder, not the parent that was chosen, and the refused plain folder is absent.
    EXPECT_EQ(bookmarks->remembered, (std::vector<std::string>{book, book}));
  }
  App later(test::testFacilities(makeMemorySecretBackend(),
                                 bookmarks));  // a later run opens the grant before reading
  EXPECT_TRUE(loadProject(later.services(), book));
  EXPECT_EQ(bookmarks->opened, std::vector<std::string>{"grant:" + book});
}

TEST(ProjectGrants, ABookNamedOnTheCommandLineIsOpenedAndRememberedLikeAChosenOne) {
  TempDir tmp;
  EnvScope configHome("XDG_CONFIG_HOME", (tmp / "config").c_str());
  auto bookmarks = std::make_shared<RecordingBookmarks>();
  ScriptedShell shell;
  App app(test::testFacilities(makeMemorySecretBackend(), bookmarks));
  app.services().startShell(&shell);
  writeText(tmp / "ash" / "project.json", R"({"name": "Ash"})");
  const std::string book = (tmp / "ash").string();
  fs::create_symlink(tmp / "ash", tmp / "link");

  shell.queueAnswers({book});
  auto chosen = openProject(app.services());
  ASSERT_TRUE(chosen && chosen->has_value());
  auto named = openBookFromCommandLine(app.services(), book);
  ASSERT_TRUE(named) << named.error().message;
  EXPECT_EQ(named->path, (*chosen)->path);
  EXPECT_EQ(named->meta, (*chosen)->meta);
  // A link the writer names is followed to its folder, and remembered by its name.
  auto linked = openBookFromCommandLine(app.services(), (tmp / "link").string());
  ASSERT_TRUE(linked) << linked.error().message;
  EXPECT_EQ(linked->meta.name, "Ash");
  // One entry per call: the chosen book, the same book named, then the link's own path and not the
  // folder it points to.
  EXPECT_EQ(bookmarks->remembered, (std::vector<std::string>{book, book, (tmp / "link").string()}));
}

TEST(ProjectGrants, WhatIsNotABookIsRefusedWithItsNameAndWhy) {
  TempDir tmp;
  EnvScope configHome("XDG_CONFIG_HOME", (tmp / "config").c_str());
  auto bookmarks = std::make_shared<RecordingBookmarks>();
  App app(test::testFacilities(makeMemorySecretBackend(), bookmarks));
  writeText(tmp / "notes.txt", "not a book");
  writeText(tmp / "plain" / "keep.txt", "mine");
  writeText(tmp / "broken" / "project.json", "{");
  // A book from elsewhere named at start: its project.json passes the checks of
  // every other read.
  writeText(tmp / "secret.json", R"({"name": "Secret"})");
  fs::create_directories(tmp / "linked");
  // The target is valid metadata, so the refusal has to come from project.json being a link, not
  // from its content.
  fs::create_symlink(tmp / "secret.json", tmp / "linked" / "project.json");
  fs::create_directories(tmp / "piped");
  // A plain open of a FIFO for reading waits until a writer comes, and none does here, so the
  // file's kind has to be found out without such a wait.
  ASSERT_EQ(::mkfifo((tmp / "piped" / "project.json").c_str(), 0644), 0);
  auto quoted = [&](const char* folder) {
    return "\"" + (tmp / folder / "project.json").string() + "\"";
  };

  struct Case {
    const char* name;
    std::string folder;
    std::string why;
  };
  // A path below a regular file counts as missing, while the file itself exists but is no folder.
  // The texts are prefixes, as the damaged file's message goes on with the parser's detail.
  const Case cases[] = {
      {"missing", (tmp / "gone").string(), "there is no such folder"},
      {"below a file", (tmp / "notes.txt" / "book").string(), "there is no such folder"},
      {"a file", (tmp / "notes.txt").string(), "it is not a folder"},
      {"no project.json", (tmp / "plain").string(),
       "this folder is not an Oakscribe project (no project.json found)"},
      {"damaged project.json", (tmp / "broken").string(), "project.json is not valid JSON: "},
      {"a linked project.json", (tmp / "linked").string(),
       quoted("linked") + " is a symbolic link"},
      {"a FIFO for project.json", (tmp / "piped").string(),
       quoted("piped") + " is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = openBookFromCommandLine(app.services(), c.folder);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(
        opened.error().message.starts_with("Oakscribe could not open “" + c.folder + "”: " + c.why))
        << opened.error().message;
  }
  EXPECT_TRUE(bookmarks->remembered.empty());
  EXPECT_EQ(readText(tmp / "plain" / "keep.txt"), "mine");
  EXPECT_EQ(readText(tmp / "broken" / "project.json"), "{");
  EXPECT_FALSE(fs::exists(tmp / "plain" / "project.json"));
}

}  // namespace
}  // namespace oak
