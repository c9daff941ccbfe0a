#include "store/folder_grants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "platform/bookmarks.h"
#include "store/base64.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

using test::readText;
using test::ScopedEnv;
using test::TempDir;
using test::writeText;

// Bookmark data is "grant:<folder>:<serial>" with a byte that is not text,
// so the Base64 form is exercised. Data can be made stale, moved to another
// folder, or unresolvable; creation can be made to fail.
class FakeBookmarks final : public BookmarkPlatform {
 public:
  std::optional<std::string> createBookmark(const std::string& folder) override {
    ++creates;
    if (refuseCreation) return std::nullopt;
    return "grant:" + folder + ":" + std::to_string(creates) + std::string("\0\xff", 2);
  }

  std::optional<Opened> openBookmark(const std::string& data) override {
    ++opens;
    if (unresolvable.contains(data)) return std::nullopt;
    std::string folder = data.substr(6, data.rfind(':') - 6);
    if (auto it = movedTo.find(data); it != movedTo.end()) folder = it->second;
    return Opened{folder, stale.contains(data)};
  }

  bool refuseCreation = false;
  std::set<std::string> unresolvable, stale;
  std::map<std::string, std::string> movedTo;
  int creates = 0;
  int opens = 0;
};

class FolderGrantsTest : public ::testing::Test {
 protected:
  FolderGrantsTest() { xdg.set((dir / "config").string()); }

  GrantedFolders makeGrants() { return GrantedFolders(platform); }

  fs::path file() const { return dir / "config/com.oakscribe/bookmarks.json"; }

  void writeGrants(const FolderGrants& grants) {
    Json json = Json::object();
    for (const auto& [folder, data] : grants) json[folder] = base64Encode(data);
    writeText(file(), json.dump(2) + "\n");
  }

  TempDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME"};
  std::shared_ptr<FakeBookmarks> platform = std::make_shared<FakeBookmarks>();
};

TEST_F(FolderGrantsTest, RememberingTheFirstFolderCreatesTheFile) {
  GrantedFolders folders = makeGrants();
  folders.unlock("/Books/Novel");
  EXPECT_FALSE(fs::exists(dir / "config"));

  folders.remember("/Books/Novel/");

  std::string data = std::string("grant:/Books/Novel:1") + std::string("\0\xff", 2);
  EXPECT_EQ(readText(file()), "{\n  \"/Books/Novel\": \"" + base64Encode(data) + "\"\n}\n");
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  folders.unlock("/Books/Novel");
  EXPECT_EQ(platform->opens, 0);  // granted in this run already
}

TEST_F(FolderGrantsTest, SpellingsOfOneFolderShareOneEntry) {
  GrantedFolders folders = makeGrants();
  folders.remember("/Books/Novel/");
  folders.remember("/Books//Novel/./");
  folders.remember("/Books/Other/../Novel");
  folders.remember("/Books/Saga");

  FolderGrants grants = loadBookmarks();
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_THAT(grants.at("/Books/Novel"), testing::StartsWith("grant:/Books/Novel:3"));
  EXPECT_TRUE(grants.contains("/Books/Saga"));
}

TEST_F(FolderGrantsTest, AFolderIsResolvedOncePerRun) {
  writeGrants({{"/Books/Novel", "grant:/Books/Novel:0"}});
  GrantedFolders folders = makeGrants();
  folders.unlock("/Books/Novel");
  folders.unlock("/Books/Novel/");
  EXPECT_EQ(platform->opens, 1);

  GrantedFolders nextRun = makeGrants();
  nextRun.unlock("/Books/Novel");
  EXPECT_EQ(platform->opens, 2);
}

TEST_F(FolderGrantsTest, AFolderWithoutAnEntryIsLeftUnmarked) {
  writeGrants({{"/Books/Saga", "grant:/Books/Saga:0"}});
  std::string before = readText(file());
  GrantedFolders folders = makeGrants();
  folders.unlock("/Books/Novel");
  EXPECT_EQ(readText(file()), before);
  EXPECT_EQ(platform->opens, 0);

  writeGrants({{"/Books/Novel", "grant:/Books/Novel:0"}});
  folders.unlock("/Books/Novel");
  EXPECT_EQ(platform->opens, 1);
}

TEST_F(FolderGrantsTest, AStaleGrantIsRenewedUnderTheLookedUpPath) {
  writeGrants({{"/Books/Novel", "grant:/Books/Novel:0"}, {"/Books/Saga", "grant:/Books/Saga:0"}});
  platform->stale.insert("grant:/Books/Novel:0");
  platform->movedTo["grant:/Books/Novel:0"] = "/Moved/Novel";

  GrantedFolders folders = makeGrants();
  folders.unlock("/Books/Novel");

  FolderGrants grants = loadBookmarks();
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_THAT(grants.at("/Books/Novel"), testing::StartsWith("grant:/Moved/Novel:1"));
  EXPECT_EQ(grants.at("/Books/Saga"), "grant:/Books/Saga:0");
}

TEST_F(FolderGrantsTest, AGrantThatNoLongerResolvesIsDropped) {
  writeGrants({{"/Books/Novel", "grant:/Books/Novel:0"}, {"/Books/Saga", "grant:/Books/Saga:0"}});
  platform->unresolvable.insert("grant:/Books/Novel:0");

  GrantedFolders folders = makeGrants();
  folders.unlock("/Books/Novel");
  EXPECT_EQ(loadBookmarks(), (FolderGrants{{"/Books/Saga", "grant:/Books/Saga:0"}}));

  folders.unlock("/Books/Novel");  // not marked: looked up again, and found gone
  EXPECT_EQ(platform->opens, 1);
}

TEST_F(FolderGrantsTest, NothingIsRecordedWhenTheSystemGivesNoBookmark) {
  platform->refuseCreation = true;
  GrantedFolders folders = makeGrants();
  folders.remember("/Books/Novel");
  EXPECT_FALSE(fs::exists(file()));

  platform->refuseCreation = false;
  writeGrants({{"/Books/Novel", "grant:/Books/Novel:0"}});
  folders.unlock("/Books/Novel");
  EXPECT_EQ(platform->opens, 1);  // the failed grant did not mark it
}

TEST_F(FolderGrantsTest, ADamagedFileKeepsWhatDecodesAndIsReplacedOnSave) {
  writeText(file(), R"({"/a": "not base64!", "/b": ")" + base64Encode("B") + R"(", "/c": 5})");
  EXPECT_EQ(loadBookmarks(), (FolderGrants{{"/b", "B"}}));
  writeText(file(), "{\"/b\": ");
  EXPECT_TRUE(loadBookmarks().empty());

  GrantedFolders folders = makeGrants();
  folders.remember("/d");
  EXPECT_EQ(loadBookmarks().size(), 1u);
}

TEST_F(FolderGrantsTest, GrantsMadeAtOnceAreAllKept) {
  GrantedFolders folders = makeGrants();
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&folders, i] { folders.remember("/Books/" + std::to_string(i)); });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(loadBookmarks().size(), 16u);
}

TEST_F(FolderGrantsTest, TheFileLivesInTheConfigurationFolder) {
  ScopedEnv home("HOME");
  home.set("/home/writer");
  xdg.set("/xdg");
  EXPECT_EQ(bookmarksPath().value(), "/xdg/com.oakscribe/bookmarks.json");
  xdg.set("");
  EXPECT_EQ(bookmarksPath().value(), "/home/writer/.config/com.oakscribe/bookmarks.json");
  xdg.set("relative/config");
  EXPECT_EQ(bookmarksPath().value(), "/home/writer/.config/com.oakscribe/bookmarks.json");
  xdg.unset();
  home.unset();
  EXPECT_FALSE(bookmarksPath());
}

TEST_F(FolderGrantsTest, TheLinuxPlatformGrantsNothing) {
  auto system = makeSystemBookmarks();
  EXPECT_FALSE(system->createBookmark(dir.path().string()));
  EXPECT_FALSE(system->openBookmark("anything"));

  GrantedFolders folders(system);
  folders.remember(dir.path().string());
  folders.unlock(dir.path().string());
  EXPECT_FALSE(fs::exists(dir / "config"));
}

}  // namespace
}  // namespace oak
