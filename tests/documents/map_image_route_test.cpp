#include "documents/map_image_route.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/project_fixture.h"

namespace oak {
namespace {

namespace fs = std::filesystem;
using test::writeText;

class MapImageRoute : public test::ProjectTest {
 protected:
  fs::path maps() const { return file("worldbuilding/maps"); }
};

std::string reason(const MapImageAnswer& answer) {
  return Json::parse(answer.body).at("error").get<std::string>();
}

TEST_F(MapImageRoute, ServesAStoredImageWithTheTypeOfItsName) {
  writeText(maps() / "coast.PNG", std::string("\x89PNG\0bytes", 10));
  writeText(maps() / "plan.bmp", "BM");
  MapImageAnswer png = answerMapImage(path, "coast.PNG");
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.contentType, "image/png");
  EXPECT_EQ(png.body, std::string("\x89PNG\0bytes", 10));
  EXPECT_EQ(answerMapImage(path, "plan.bmp").contentType, "application/octet-stream");
}

TEST_F(MapImageRoute, RefusesAnythingButARegularFileOfTheBooksMapsFolder) {
  writeText(tmp / "elsewhere" / "secret.png", "secret");
  writeText(tmp / "elsewhere" / "project.json", "{}");
  fs::create_directories(maps());
  fs::create_symlink(tmp / "elsewhere" / "secret.png", maps() / "link.png");
  ASSERT_EQ(::mkfifo((maps() / "pipe.png").c_str(), 0644), 0);
  writeText(maps() / "huge.png", "");
  fs::resize_file(maps() / "huge.png", (std::size_t{64} << 20) + 1);
  const std::string shown = maps().string();
  const struct {
    std::string project;
    std::string name;
    int status;
    std::string reason;
  } cases[] = {
      {path, "gone.png", 404, "open " + shown + "/gone.png: No such file or directory"},
      {path, "link.png", 403,
       quote(shown + "/link.png") +
           " is a symbolic link; Oakscribe doesn’t follow links inside a book"},
      {path, "pipe.png", 403,
       quote(shown + "/pipe.png") + " is not a regular file, so Oakscribe won’t read it"},
      {path, "huge.png", 403,
       quote(shown + "/huge.png") + " is larger than 64 MiB, too large to open"},
      {path, "../../project.json", 403, "invalid filename: \"../../project.json\""},
      {(tmp / "elsewhere").string(), "secret.png", 404,
       "open " + (tmp / "elsewhere/worldbuilding/maps/secret.png").string() +
           ": No such file or directory"},
      {(tmp / "pick").string(), "a.png", 403,
       "open " + (tmp / "pick").string() + ": No such file or directory"},
      {tmp.path().string(), "a.png", 403,
       "this folder is not an Oakscribe project (no project.json found)"},
      {"book", "a.png", 403,
       "a project must be named by the absolute path of its folder, not \"book\""},
      {path, "", 400, "a map image address names the project and the image"},
      {"", "a.png", 400, "a map image address names the project and the image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project + " " + c.name);
    MapImageAnswer answer = answerMapImage(c.project, c.name);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(reason(answer), c.reason);
  }
}

TEST_F(MapImageRoute, AMapsFolderLinkedOutOfTheBookIsNotFollowed) {
  writeText(tmp / "elsewhere" / "secret.png", "secret");
  fs::create_directories(file("worldbuilding"));
  fs::create_directory_symlink(tmp / "elsewhere", maps());
  MapImageAnswer answer = answerMapImage(path, "secret.png");
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(
      reason(answer),
      quote(maps().string()) + " is a symbolic link; Oakscribe doesn’t follow links inside a book");
}

}  // namespace
}  // namespace oak
