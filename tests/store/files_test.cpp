#include "store/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>

#include "support/ordinary_user.h"
#include "support/project_fixture.h"
#include "support/temp_dir.h"

namespace oak {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

struct JsonCase {
  const char* name;
  Json value;
  std::string text;
};

TEST(WriteJSON, WritesTheExactBytes) {
  const JsonCase cases[] = {
      {"empty lists and objects stay on one line",
       Json{{"version", 1}, {"list", Json::array()}, {"map", Json::object()}},
       "{\n  \"version\": 1,\n  \"list\": [],\n  \"map\": {}\n}\n"},
      {"nesting indents by two spaces",
       Json{{"a", Json::array({1, Json{{"b", true}}})}, {"c", nullptr}, {"d", -5}},
       "{\n  \"a\": [\n    1,\n    {\n      \"b\": true\n    }\n  ],\n  \"c\": null,\n"
       "  \"d\": -5\n}\n"},
      {"markup characters are escaped, in keys too", Json{{"<k>", "<b>&amp;</b>"}},
       "{\n  \"\\u003ck\\u003e\": \"\\u003cb\\u003e\\u0026amp;\\u003c/b\\u003e\"\n}\n"},
      {"line and paragraph separators are escaped", Json("a\u2028b\u2029c"),
       "\"a\\u2028b\\u2029c\"\n"},
      {"invalid UTF-8 becomes U+FFFD", Json(std::string("a\xff") + "b"),
       "\"a\xEF\xBF\xBD"
       "b\"\n"},
      {"other text passes as it is", Json("Café — \u00e9\x7f"), "\"Café — \u00e9\x7f\"\n"},
      {"control characters, quotes and backslashes", Json("\x01\n\t\"\\"),
       "\"\\u0001\\n\\t\\\"\\\\\"\n"},
  };
  TempDir tmp;
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeJSON(c.value), c.text);
    ASSERT_TRUE(writeJSON(tmp / "out.json", c.value));
    EXPECT_EQ(readText(tmp / "out.json"), c.text);
  }
  EXPECT_TRUE(test::tempLeftovers(tmp.path()).empty());
}

TEST(WriteFileAtomic, ReplacesTheFileOwnerOnlyAndLeavesNoTemporaryFile) {
  TempDir tmp;
  writeText(tmp / "a.md", "old content that is longer");
  ASSERT_TRUE(writeFileAtomic(tmp / "a.md", "new"));
  EXPECT_EQ(readText(tmp / "a.md"), "new");
  struct stat info {};
  ASSERT_EQ(::stat((tmp / "a.md").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(writeFileAtomic(tmp / "b.md", ""));
  EXPECT_EQ(readText(tmp / "b.md"), "");
  EXPECT_TRUE(test::tempLeftovers(tmp.path()).empty());
}

TEST(WriteFileAtomic, FailsWhereTheFolderIsAFile) {
  TempDir tmp;
  writeText(tmp / "plain", "x");
  auto written = writeFileAtomic(tmp / "plain" / "a.md", "text");
  ASSERT_FALSE(written);
  // The file standing where the folder should be is named, not a temporary name.
  EXPECT_EQ(written.error().message, "open " + (tmp / "plain").string() + ": Not a directory");
  EXPECT_EQ(readText(tmp / "plain"), "x");
}

TEST(WriteFileAtomic, InAReadOnlyFolderKeepsTheOldFileWhole) {
  TempDir tmp;
  test::openToOthers(tmp.path());
  fs::path folder = tmp / "locked";
  writeText(folder / "a.md", "old");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  Status written;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    written = writeFileAtomic(folder / "a.md", "new");
  }
  ASSERT_FALSE(written);
  EXPECT_TRUE(isPermissionDenied(written.error()));
  EXPECT_TRUE(written.error().message.ends_with(": Permission denied")) << written.error().message;
  EXPECT_EQ(readText(folder / "a.md"), "old");
  EXPECT_TRUE(test::tempLeftovers(tmp.path()).empty());
}

TEST(Slugify, KeepsLowerCaseLettersAndDigitsJoinedByHyphens) {
  const std::pair<const char*, const char*> cases[] = {
      {"Café Noir!", "caf-noir"},
      {"???", "untitled-project"},
      {"", "untitled-project"},
      {"  --The  Long   Night--  ", "the-long-night"},
      {"Chapter 12: Ashes", "chapter-12-ashes"},
      {"Ünïcödé", "n-c-d"},
      {"ÀÉÎ", "untitled-project"},
      {"\u0130stanbul", "istanbul"},  // capital I with dot lower-cases to i
      {"\u212Aelvin", "kelvin"},      // the Kelvin sign lower-cases to k
      {"\xff\xfeOak", "oak"},         // bytes that are not UTF-8 are outside too
  };
  for (const auto& [text, slug] : cases) EXPECT_EQ(slugify(text), slug) << text;
}

TEST(NowStamp, IsUtcAtWholeSeconds) {
  std::string stamp = nowStamp();
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  ASSERT_EQ(stamp.size(), shape.size()) << stamp;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(stamp[i]))
                                : stamp[i] == shape[i])
        << stamp;
  }
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char year[8];
  std::strftime(year, sizeof year, "%Y", &utc);
  EXPECT_TRUE(stamp.starts_with(year));
}

TEST(ExistsAt, ReportsWhenTheFolderCannotBeLookedInto) {
  TempDir tmp;
  test::openToOthers(tmp.path());
  writeText(tmp / "closed" / "a.md", "x");
  fs::permissions(tmp / "closed", fs::perms::none);
  Result<bool> inside, outside;
  {
    test::OrdinaryUser user;
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    inside = existsAt(tmp / "closed" / "a.md");
    outside = existsAt(tmp / "nothing");
  }
  ASSERT_FALSE(inside);
  EXPECT_TRUE(isPermissionDenied(inside.error()));
  EXPECT_EQ(outside.value(), false);
}

TEST(ReadFile, OnlyRegularFilesUpToTheLimit) {
  TempDir tmp;
  ASSERT_EQ(::mkfifo((tmp / "pipe.md").c_str(), 0644), 0);
  auto pipe = readFile(tmp / "pipe.md");  // would block forever if waited on
  ASSERT_FALSE(pipe);
  EXPECT_NE(pipe.error().message.find("not a regular file"), std::string::npos);
  auto folder = readFile(tmp.path());
  ASSERT_FALSE(folder);

  writeText(tmp / "big.md", "");
  std::filesystem::resize_file(tmp / "big.md", kMaxFileBytes + 1);
  auto big = readFile(tmp / "big.md");
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().message.find("larger than 64 MiB"), std::string::npos);
  std::filesystem::resize_file(tmp / "big.md", 5);
  EXPECT_EQ(readFile(tmp / "big.md").value(), std::string(5, '\0'));
}

TEST(MakeFolders, ModeIs0755WhateverTheUmask) {
  TempDir tmp;
  mode_t old = ::umask(077);
  auto made = makeFolders(tmp / "a" / "b");
  ::umask(old);
  ASSERT_TRUE(made) << made.error().message;
  for (const char* sub : {"a", "a/b"}) {
    struct stat info {};
    ASSERT_EQ(::stat((tmp / sub).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << sub;
  }
}

}  // namespace
}  // namespace oak
