#pragma once
// A scaffolded project in a temporary folder and an App whose dialogs take
// scripted answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/scripted_shell.h"
#include "support/app_services.h"
#include "support/temp_dir.h"

namespace oak::test {

class ProjectTest : public ::testing::Test {
 protected:
  ProjectTest();

  std::filesystem::path file(const std::string& relative) const { return book / relative; }
  // Every file and folder below the project, as relative paths, sorted.
  std::vector<std::string> tree() const;

  TempDir tmp;
  ScriptedShell shell;
  App app{testFacilities()};
  std::filesystem::path book;
  std::string path;  // the project path as the interface sends it
};

// Names of atomic-write leftovers (".tmp-…") anywhere below the folder.
std::vector<std::string> tempLeftovers(const std::filesystem::path& folder);

}  // namespace oak::test
