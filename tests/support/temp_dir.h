#pragma once
// A fresh folder per test, removed afterwards.
#include <filesystem>
#include <string>

namespace oak::test {

class TempDir {
 public:
  // Below the system's temporary folder, or below `base`.
  explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Helpers to lay out fixtures in a few words.
void writeText(const std::filesystem::path& path, const std::string& text);
std::string readText(const std::filesystem::path& path);

}  // namespace oak::test
