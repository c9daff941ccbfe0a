#include "platform/scripted_shell.h"

namespace oak {

void to_json(Json& j, const ShownDialog& v) {
  Json filters = Json::array();
  for (const FileFilter& f : v.filters) filters.push_back({{"name", f.name}, {"pattern", f.pattern}});
  j = Json{{"kind", v.kind},
           {"title", v.title},
           {"defaultDir", v.defaultDir},
           {"defaultName", v.defaultName},
           {"filters", filters},
           {"canCreateFolders", v.canCreateFolders}};
}

void ScriptedShell::queueAnswers(const std::vector<std::string>& answers) {
  std::lock_guard lock(mutex_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<ShownDialog> ScriptedShell::shownDialogs() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::vector<std::string> ScriptedShell::openedURLs() const {
  std::lock_guard lock(mutex_);
  return urls_;
}

std::string ScriptedShell::answer(ShownDialog shown) {
  std::lock_guard lock(mutex_);
  shown_.push_back(std::move(shown));
  if (answers_.empty()) return "";
  std::string next = answers_.front();
  answers_.pop_front();
  return next;
}

Result<std::string> ScriptedShell::chooseFolder(const FolderDialog& d) {
  return answer({"folder", d.title, d.defaultDir, "", {}, d.canCreateFolders});
}

Result<std::string> ScriptedShell::chooseOpenFile(const OpenDialog& d) {
  return answer({"open", d.title, "", "", d.filters, false});
}

Result<std::string> ScriptedShell::chooseSaveFile(const SaveDialog& d) {
  return answer({"save", d.title, "", d.defaultName, d.filters, d.canCreateFolders});
}

void ScriptedShell::openInBrowser(const std::string& url) {
  std::lock_guard lock(mutex_);
  urls_.push_back(url);
}

}  // namespace oak
