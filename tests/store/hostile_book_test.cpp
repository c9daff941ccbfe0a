// A book from elsewhere may hold links out of itself, special files, huge
// files, bad bytes and odd names. Every operation that takes a name or reads
// the book is run against one, through the operation table as the interface
// calls it; nothing outside the book may be read, changed or removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/operation_table.h"
#include "store/project.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::writeText;

constexpr const char* kSecret = "PRIVATE KEY MATERIAL";

class HostileBookTest : public test::ProjectTest {
 protected:
  HostileBookTest() : table(app.services()), outside(tmp / "elsewhere") {
    fs::create_directories(outside / "inner");
    writeText(outside / "id_key", kSecret);
    writeText(outside / "victim.md", std::string("# Victim\n\n") + kSecret);
    writeText(outside / "inner" / "c.json", kSecret);

    fs::create_directory_symlink("../../elsewhere", book / ".trash-items-link");
    fs::create_directories(book / ".trash");
    fs::rename(book / ".trash-items-link", book / ".trash" / "items");
    writeText(book / ".trash" / "index.json",
              R"({"version":1,"items":[{"id":"trash-1","kind":"chapter","filename":"v.md",)"
              R"("title":"V","deletedAt":"2026-01-01T00:00:00Z","stored":"victim.md"}]})");
    fs::remove_all(book / "characters");
    fs::create_directory_symlink("../elsewhere", book / "characters");
    fs::remove_all(book / "worldbuilding" / "codex");
    fs::create_directory_symlink("../../elsewhere/inner", book / "worldbuilding" / "codex");
    fs::create_symlink(outside / "id_key", book / "manuscript" / "notes.md");
    fs::create_symlink("/dev/zero", book / "manuscript" / "zero.md");
    fs::remove(book / "outline.json");
    fs::create_symlink(outside / "id_key", book / "outline.json");
    ::mkfifo((book / "manuscript" / "pipe.md").c_str(), 0644);
    writeText(book / "manuscript" / "bad\x01name.md", "# Odd\n\nname");
    fs::create_directories(book / "manuscript" / "scenes");
    // Sparse: one byte over the limit costs nothing on disk.
    writeText(book / "manuscript" / "scenes" / "huge.md", "");
    fs::resize_file(book / "manuscript" / "scenes" / "huge.md", (std::uintmax_t{64} << 20) + 1);
    writeText(
        book / "manuscript" / "order.json",
        "{\"chapters\":[\"chapter-01.md\"],\"scenes\":null,"
        "\"parts\":[{\"id\":\"p1\",\"label\":\"Part \xff One\",\"before\":\"chapter-01.md\"}]}");
    std::string meta = readText(book / "project.json");
    meta.replace(meta.find("\"Book\""), 6, "\"Bo\xc3\x28ok \\ud800\"");
    writeText(book / "project.json", meta);
    before = snapshot(outside);
  }

  // Every file below the folder with its content; links as their target.
  static std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::string name = entry.path().lexically_relative(folder).string();
      files[name] = entry.is_symlink()        ? "-> " + fs::read_symlink(entry).string()
                    : entry.is_regular_file() ? readText(entry.path())
                                              : "(folder)";
    }
    return files;
  }

  CallOutcome call(const std::string& name, Json args) { return table.call(name, args); }

  OperationTable table;
  fs::path outside;
  std::map<std::string, std::string> before;
};

TEST_F(HostileBookTest, NothingOutsideTheBookIsReadChangedOrRemoved) {
  enum class Want { ok, refused };
  struct Case {
    const char* name;
    const char* op;
    Json args;  // after the project path
    Want want;
    const char* says;  // part of the error, or of the result when ok
  };
  const Case cases[] = {
      {"linked chapter is not read", "ReadChapter", {"notes.md"}, Want::refused, "symbolic link"},
      {"link to a device is not read", "ReadChapter", {"zero.md"}, Want::refused, "symbolic link"},
      {"a FIFO is refused, not waited on",
       "ReadChapter",
       {"pipe.md"},
       Want::refused,
       "not a regular file"},
      {"a huge file is refused", "ReadScene", {"huge.md"}, Want::refused, "64 MiB"},
      {"listing a huge file names the limit", "ListScenes", Json::array(), Want::refused, "64 MiB"},
      {"listing skips links and special files", "ListChapters", Json::array(), Want::ok,
       "chapter-01.md"},
      {"a NUL in a name is refused",
       "WriteChapter",
       {std::string("chapter-01.md\0junk", 18), "overwritten"},
       Want::refused,
       "invalid filename"},
      {"a control character in a name is refused",
       "ReadChapter",
       {"bad\x01name.md"},
       Want::refused,
       "invalid filename"},
      {"writing over a link is refused",
       "WriteChapter",
       {"notes.md", "new"},
       Want::refused,
       "symbolic link"},
      {"a linked folder is not listed", "ListCharacters", Json::array(), Want::refused,
       "symbolic link"},
      {"a linked folder is not read", "ReadCharacter", {"c.json"}, Want::refused, "symbolic link"},
      {"a linked folder is not written",
       "WriteCharacter",
       {"c.json", "{}"},
       Want::refused,
       "symbolic link"},
      {"a linked codex is not listed", "ListCodexEntries", Json::array(), Want::refused,
       "symbolic link"},
      {"a linked codex is not written",
       "WriteCodexEntry",
       {"c.json", "{}"},
       Want::refused,
       "symbolic link"},
      {"a linked board file is not read", "ReadOutline", Json::array(), Want::refused,
       "symbolic link"},
      {"a linked board file is not replaced",
       "WriteOutline",
       {"{}"},
       Want::refused,
       "symbolic link"},
      {"a linked document is not trashed",
       "DeleteChapter",
       {"notes.md"},
       Want::refused,
       "symbolic link"},
      {"a linked trash folder restores nothing",
       "RestoreTrashItem",
       {"trash-1"},
       Want::refused,
       "symbolic link"},
      {"a linked trash folder is not emptied", "EmptyTrash", Json::array(), Want::refused,
       "symbolic link"},
      {"discarding removes only the entry", "DiscardTrashItem", {"trash-1"}, Want::ok, ""},
      {"a board item is not stored through a link",
       "DeleteItem",
       {"note", "N", "{}"},
       Want::refused,
       "symbolic link"},
      {"bad bytes in project.json read as U+FFFD", "LoadProject", Json::array(), Want::ok,
       "Bo\xef\xbf\xbd(ok \xef\xbf\xbd"},
      {"bad bytes in order.json keep its parts", "ListParts", Json::array(), Want::ok,
       "Part \xef\xbf\xbd One"},
      {"the switch stops at the huge file",
       "SetManuscriptFormat",
       {"txt"},
       Want::refused,
       "64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json args = Json::array({path});
    for (const Json& arg : c.args) args.push_back(arg);
    CallOutcome out = call(c.op, args);
    std::string shown = out.status == CallStatus::ok ? out.result.dump() : out.error;
    if (c.want == Want::ok) {
      EXPECT_EQ(out.status, CallStatus::ok) << out.error;
      EXPECT_NE(out.result.dump(-1, ' ', false, Json::error_handler_t::replace).find(c.says),
                std::string::npos)
          << out.result.dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
      EXPECT_NE(out.status, CallStatus::ok);
      EXPECT_NE(out.error.find(c.says), std::string::npos) << out.error;
    }
    EXPECT_EQ(shown.find(kSecret), std::string::npos);
    EXPECT_EQ(snapshot(outside), before);
  }
  EXPECT_EQ(readText(book / "manuscript" / "chapter-01.md").find("overwritten"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(book / "manuscript" / "notes.md"));
  EXPECT_TRUE(fs::is_symlink(book / "outline.json"));
}

TEST_F(HostileBookTest, APathMustNameABook) {
  const fs::path plain = tmp / "plain";
  fs::create_directories(plain);
  struct Case {
    const char* name;
    const char* op;
    Json args;
    CallStatus want;
  };
  const Case cases[] = {
      {"null is not a text", "WriteOutline", {nullptr, "{}"}, CallStatus::badArguments},
      {"a relative path", "WriteOutline", {"book", "{}"}, CallStatus::badArguments},
      {"an empty path", "ListChapters", {""}, CallStatus::badArguments},
      {"a folder without project.json", "WriteOutline", {plain.string(), "{}"}, CallStatus::failed},
      {"no history is made in it", "GitInit", {plain.string()}, CallStatus::failed},
      {"no remote is set in it",
       "GitSetRemote",
       {plain.string(), "https://example.invalid/r"},
       CallStatus::failed},
      {"a file is not a folder",
       "LoadProject",
       {(book / "project.json").string()},
       CallStatus::failed},
      {"null content is not a text",
       "WriteChapter",
       {path, "chapter-01.md", nullptr},
       CallStatus::badArguments},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallOutcome out = call(c.op, c.args);
    EXPECT_EQ(out.status, c.want) << out.error;
  }
  EXPECT_TRUE(fs::is_empty(plain));
  EXPECT_FALSE(fs::exists(fs::current_path() / "outline.json"));
  CallOutcome missing = call("WriteOutline", {plain.string(), "{}"});
  EXPECT_EQ(missing.error, "this folder is not an Oakscribe project (no project.json found)");
}

// A plain book, called through the operation table.
class BookCallTest : public test::ProjectTest {
 protected:
  OperationTable table{app.services()};
};

// Brackets nested a hundred thousand deep once overflowed the stack of
// whatever read the file. Each file now takes its own path for bad JSON: a
// project that cannot be opened, an order or trash index read as damaged.
TEST_F(BookCallTest, DeeplyNestedFilesNeverCrash) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string meta = readText(book / "project.json");
  struct Case {
    const char* file;
    std::string text;
    std::string loadError;
  };
  const Case cases[] = {
      {"project.json", "{\"zz\": " + deep + ", " + meta.substr(1),
       "project.json is not valid JSON: nested more than 512 levels deep"},
      {"manuscript/order.json", "{\"zz\": " + deep + ", \"chapters\": [\"chapter-01.md\"]}", ""},
      {".trash/index.json", "{\"zz\": " + deep + ", \"version\": 1, \"items\": []}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeText(file(c.file), c.text);
    CallOutcome loaded = table.call("LoadProject", Json::array({path}));
    EXPECT_EQ(loaded.status == CallStatus::ok ? "" : loaded.error, c.loadError);
    CallOutcome chapters = table.call("ListChapters", Json::array({path}));
    EXPECT_EQ(chapters.status, CallStatus::ok) << chapters.error;
    CallOutcome trash = table.call("ListTrash", Json::array({path}));
    EXPECT_EQ(trash.status, CallStatus::ok) << trash.error;
    EXPECT_EQ(trash.result, Json::array());
    if (c.file == std::string("project.json")) writeText(file(c.file), meta);
  }
}

// A folder refused before the operation runs gets the same message as a
// failure of the operation itself would.
TEST_F(BookCallTest, ARefusedFolderKeepsTheOperationsWrapper) {
  const fs::path gone = tmp / "gone";
  const fs::path plain = tmp / "plain";
  const fs::path hidden = tmp / "locked" / "book";
  fs::create_directories(plain);
  fs::create_directories(hidden);
  test::openToOthers(tmp.path());
  fs::permissions(tmp / "locked", fs::perms::owner_all);
  const Json meta = Json(newProjectMeta("Book"));
  struct Case {
    const char* op;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"SaveProjectMeta",
       {gone.string(), meta},
       "could not save project: open " + gone.string() + ": No such file or directory"},
      {"SaveProjectMeta",
       {plain.string(), meta},
       "could not save project: this folder is not an Oakscribe project (no project.json found)"},
      {"LoadProject",
       {hidden.string()},
       "The system needs your permission to open this folder again. Use “Open Project” and "
       "choose it once more"},
      {"ListChapters", {gone.string()}, "open " + gone.string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    CallOutcome out;
    {
      test::OrdinaryUser user;
      if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
      out = table.call(c.op, c.args);
    }
    EXPECT_EQ(out.status, CallStatus::failed);
    EXPECT_EQ(out.error, c.error);
  }
  EXPECT_TRUE(fs::is_empty(plain));
}

}  // namespace
}  // namespace oak
