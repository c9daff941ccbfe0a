/*
 * Checks the ZIP container through its life: create, add entries, commit. A good package is read
 * back with zipinfo and unzip, an abandoned one must leave no file, and errors are compared with
 * libzip's wording. Nothing reaches the disk before the commit, so some errors show up only there.
 */
#include "compile/zip_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_output.h"

namespace oak::compile {
namespace {

namespace fs = std::filesystem;

TEST(ZipPackage, WritesEntriesInOrderWithTheStoredOneUncompressed) {
  test::TempDir dir;
  const fs::path file = dir / "a.zip";
  const std::string big(100000, 'x');
  {
    auto package = ZipPackage::create(file);
    ASSERT_TRUE(package) << package.error().message;
    // The third argument asks for the entry to be stored uncompressed.
    ASSERT_TRUE(package->add("mimetype", "application/test", true));
    ASSERT_TRUE(package->add("b/big.txt", big));
    ASSERT_TRUE(package->add("a/ünï.txt", "Αθήνα"));
    ASSERT_TRUE(package->commit());
  }
  ASSERT_TRUE(fs::is_regular_file(file));
  // zipinfo -1 lists in the order of the central directory; -v tells the method.
  EXPECT_EQ(oak::test::toolOutput({"zipinfo", "-1", file.string()}),
            "mimetype\nb/big.txt\na/ünï.txt\n");
  const std::string details = oak::test::toolOutput({"zipinfo", "-v", file.string(), "mimetype"});
  // The run of spaces is zipinfo's own column padding and must match exactly.
  EXPECT_NE(details.find("compression method:                             none (stored)"),
            std::string::npos)
      << details;
  EXPECT_EQ(oak::test::toolOutput({"unzip", "-p", file.string(), "mimetype"}), "application/test");
  EXPECT_EQ(oak::test::toolOutput({"unzip", "-p", file.string(), "b/big.txt"}), big);
  // The 100,000 equal characters must shrink the whole file to below 10,000 bytes.
  EXPECT_LT(fs::file_size(file), big.size() / 10);  // the others are compressed
}

TEST(ZipPackage, LeavesNoFileWhenNotCommitted) {
  test::TempDir dir;
  const fs::path file = dir / "a.zip";
  {
    auto package = ZipPackage::create(file);
    ASSERT_TRUE(package);
    ASSERT_TRUE(package->add("a.txt", "a"));
    // Both the moved-from package and the new one are destroyed at the end of this block, and
    // neither may write the file.
    ZipPackage moved = std::move(*package);
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST(ZipPackage, AnswersErrorsWithLibzipsMessage) {
  test::TempDir dir;
  const auto onAFolder = ZipPackage::create(dir.path());
  ASSERT_FALSE(onAFolder);
  // Finding the prefix at position 0 means that the message starts with it; libzip's own text
  // follows.
  EXPECT_EQ(onAFolder.error().message.rfind("create " + dir.path().string() + ": ", 0), 0u)
      << onAFolder.error().message;

  // libzip writes nothing before the commit, so a missing folder shows only then.
  const fs::path inMissingFolder = dir / "no" / "a.zip";
  auto package = ZipPackage::create(inMissingFolder);
  ASSERT_TRUE(package);
  ASSERT_TRUE(package->add("a.txt", "a"));
  // A repeated name is refused at once, yet the package can still go on to the commit.
  const Status twice = package->add("a.txt", "b");
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("File already exists"), std::string::npos)
      << twice.error().message;
  const Status written = package->commit();
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message,
            "write " + inMissingFolder.string() +
                ": Failure to create temporary file: No such file or directory");
  // After a failed commit, another one must report an error too and not pass for success.
  EXPECT_FALSE(package->commit());
}

}  // namespace
}  // namespace oak::compile
