#pragma once
// What the backend asks of the desktop shell: the three file dialogs and
// opening an address in the browser. The GTK window, the dev server's
// scripted dialogs and the tests each provide one.
#include <string>
#include <vector>

#include "core/result.h"

namespace oak {

struct FileFilter {
  std::string name;     // shown to the writer, e.g. "Markdown (*.md)"
  std::string pattern;  // "*.md" or several joined by ";"
};

struct FolderDialog {
  std::string title;
  std::string defaultDir;
  bool canCreateFolders = false;
};

struct OpenDialog {
  std::string title;
  std::vector<FileFilter> filters;
};

struct SaveDialog {
  std::string title;
  std::string defaultName;
  std::vector<FileFilter> filters;
  bool canCreateFolders = false;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Each answers the chosen path, or "" when the writer cancelled.
  virtual Result<std::string> chooseFolder(const FolderDialog& dialog) = 0;
  virtual Result<std::string> chooseOpenFile(const OpenDialog& dialog) = 0;
  virtual Result<std::string> chooseSaveFile(const SaveDialog& dialog) = 0;
  virtual void openInBrowser(const std::string& url) = 0;
};

}  // namespace oak
