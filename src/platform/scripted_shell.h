#pragma once
// A shell whose dialogs take queued answers and remember what they showed:
// the dev server's --scripted-dialogs and the backend tests use it.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/shell.h"

namespace oak {

struct ShownDialog {
  std::string kind;  // "folder", "open" or "save"
  std::string title;
  std::string defaultDir;
  std::string defaultName;
  std::vector<FileFilter> filters;
  bool canCreateFolders = false;
};

void to_json(Json& j, const ShownDialog& v);

class ScriptedShell final : public Shell {
 public:
  // Each dialog takes the next answer; "" (or none queued) means cancel.
  void queueAnswers(const std::vector<std::string>& answers);
  std::vector<ShownDialog> shownDialogs() const;
  std::vector<std::string> openedURLs() const;

  Result<std::string> chooseFolder(const FolderDialog& dialog) override;
  Result<std::string> chooseOpenFile(const OpenDialog& dialog) override;
  Result<std::string> chooseSaveFile(const SaveDialog& dialog) override;
  void openInBrowser(const std::string& url) override;

 private:
  std::string answer(ShownDialog shown);

  mutable std::mutex mutex_;
  std::deque<std::string> answers_;
  std::vector<ShownDialog> shown_;
  std::vector<std::string> urls_;
};

}  // namespace oak
