/*
 * Scaffolds a project before each test body runs, and lists what lies on disk below a folder so a
 * test can compare it.
 */
#include "support/project_fixture.h"

#include <algorithm>

#include "store/project.h"

namespace oak::test {

// `path` copies `book`, which is built from `tmp`; the three rely on their order of declaration in
// the class.
ProjectTest::ProjectTest() : book(tmp / "book"), path(book.string()) {
  app.services().startShell(&shell);
  auto made = scaffoldProject(book, newProjectMeta("Book"));
  if (!made) ADD_FAILURE() << made.error().message;
}

std::vector<std::string> ProjectTest::tree() const {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(book)) {
    out.push_back(entry.path().lexically_relative(book).string());
  }
  // Directory iteration has no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> tempLeftovers(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".tmp-")) out.push_back(entry.path());
  }
  return out;
}

}  // namespace oak::test
