/*
 * Checks progress reporting and cancelling in two layers. A Progress keeps its latest report,
 * passes reports to a listener and turns a cancel into a failed check. WatchedOperations ties such
 * a Progress to an id from start to finish, so that another caller can find or cancel it by that
 * id.
 */
#include "core/progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace oak {
namespace {

TEST(Progress, KeepsTheLatestReportAndTellsTheListenerOfEach) {
  std::vector<std::string> heard;
  Progress progress([&](const ProgressReport& r) {
    heard.push_back(std::to_string(r.done) + "/" + std::to_string(r.total) + " " + r.label);
  });
  EXPECT_EQ(Json(progress.latest()), Json::parse(R"({"done":0,"total":0,"label":""})"));
  progress.report(1, 3, "a.md");
  progress.report(2, 3, "b.md");
  EXPECT_EQ(heard, (std::vector<std::string>{"1/3 a.md", "2/3 b.md"}));
  EXPECT_EQ(Json(progress.latest()), Json::parse(R"({"done":2,"total":3,"label":"b.md"})"));
}

TEST(Progress, ACancelFromAnotherThreadStopsTheNextCheck) {
  Progress progress;
  EXPECT_TRUE(progress.check());
  // Joining at once means the cancel has happened before the checks below, so the result does not
  // depend on timing.
  std::thread([&] { progress.cancel(); }).join();
  EXPECT_TRUE(progress.cancelled());
  Status stopped = progress.check();
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message, "cancelled");
}

TEST(WatchedOperations, FindsAndCancelsARunningOperationByItsIdOnly) {
  WatchedOperations watched;
  std::shared_ptr<Progress> running = watched.start("op-1");
  ASSERT_TRUE(running);
  EXPECT_FALSE(watched.start("op-1")) << "an id in use is refused";
  EXPECT_EQ(watched.find("op-1"), running);
  EXPECT_FALSE(watched.find("op-2"));
  EXPECT_FALSE(watched.cancel("op-2"));
  EXPECT_TRUE(watched.cancel("op-1"));
  EXPECT_TRUE(running->cancelled());

  watched.finish("op-1");
  EXPECT_FALSE(watched.find("op-1"));
  EXPECT_FALSE(watched.cancel("op-1"));
  EXPECT_TRUE(watched.start("op-1")) << "an ended operation's id is free again";
}

// The length limit is tested on both sides, with 64 characters taken and 65 refused. The last case
// is one accented letter, two bytes in UTF-8, and is refused because it is not ASCII.
TEST(WatchedOperations, TakesShortPlainIdsOnly) {
  struct Case {
    std::string id;
    bool taken;
  } cases[] = {
      {"7", true},
      {"a1B2-c3_d4", true},
      {std::string(64, 'f'), true},
      {std::string(65, 'f'), false},
      {"", false},
      {"../x", false},
      {"a b", false},
      {"a\nb", false},
      {"\xC3\xA9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOperationId(c.id), c.taken) << c.id;
}

}  // namespace
}  // namespace oak
