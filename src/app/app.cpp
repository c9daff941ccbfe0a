#include "app/app.h"

#include <algorithm>
#include <cctype>

#include "documents/manuscript.h"
#include "documents/planning_files.h"
#include "history/git_clone.h"
#include "history/git_history.h"
#include "history/git_remote.h"
#include "history/github_account.h"
#include "store/open_book.h"
#include "store/project.h"

namespace oak {

namespace {

// Used before the shell has started: every dialog fails plainly.
class NoShell final : public Shell {
 public:
  Result<std::string> chooseFolder(const FolderDialog&) override { return unavailable(); }
  Result<std::string> chooseOpenFile(const OpenDialog&) override { return unavailable(); }
  Result<std::string> chooseSaveFile(const SaveDialog&) override { return unavailable(); }
  void openInBrowser(const std::string&) override {}

 private:
  static Result<std::string> unavailable() { return fail("the desktop shell is not running"); }
};

bool isWebAddress(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0;
}

}  // namespace

App::App(Services services, AppConfig config)
    : config_(std::move(config)),
      secrets_(std::move(services.secrets)),
      grants_(std::move(services.bookmarks)) {}

void App::startup(Shell* shell) { ctx_.store(shell); }

Shell& App::shell() {
  static NoShell none;
  Shell* s = ctx_.load();
  return s ? *s : none;
}

// Project store

Result<std::optional<Project>> App::CreateProject(const std::string& name) {
  return createProject(shell(), grants_, name);
}

Result<std::optional<Project>> App::OpenProject() { return openProject(shell(), grants_); }

Result<Project> App::LoadProject(const std::string& path) { return loadProject(grants_, path); }

Result<Project> App::openNamedBook(const std::string& folder) {
  return openBookFromCommandLine(grants_, folder);
}

Result<ProjectMeta> App::SaveProjectMeta(const std::string& path, const ProjectMeta& meta) {
  return saveProjectMeta(path, meta);
}

// Manuscript

Result<ProjectMeta> App::SetManuscriptFormat(const std::string& path, const std::string& format) {
  return setManuscriptFormat(orders_, path, format);
}

Result<std::string> App::ExportManuscript(const std::string& path, const std::string& format) {
  return exportManuscript(shell(), path, format);
}

Result<std::vector<ChapterInfo>> App::ListChapters(const std::string& path) {
  return listChapters(path);
}

Result<std::string> App::ReadChapter(const std::string& path, const std::string& filename) {
  return readChapter(path, filename);
}

Status App::WriteChapter(const std::string& path, const std::string& filename,
                         const std::string& content) {
  return writeChapter(path, filename, content);
}

Result<std::vector<ChapterInfo>> App::ListScenes(const std::string& path) {
  return listScenes(path);
}

Result<std::string> App::ReadScene(const std::string& path, const std::string& filename) {
  return readScene(path, filename);
}

Status App::WriteScene(const std::string& path, const std::string& filename,
                       const std::string& content) {
  return writeScene(path, filename, content);
}

Status App::SetManuscriptOrder(const std::string& path, const std::string& kind,
                               const std::vector<std::string>& names) {
  return setManuscriptOrder(orders_, path, kind, names);
}

Result<std::vector<ManuscriptPart>> App::ListParts(const std::string& path) {
  return listParts(path);
}

Status App::SetParts(const std::string& path, const std::vector<ManuscriptPart>& parts) {
  return setParts(orders_, path, parts);
}

Result<std::string> App::PromoteSceneToChapter(const std::string& path,
                                               const std::string& filename) {
  return promoteSceneToChapter(moves_, path, filename);
}

// Planning and world files

Result<std::string> App::ReadOutline(const std::string& path) { return readOutline(path); }

Status App::WriteOutline(const std::string& path, const std::string& content) {
  return writeOutline(path, content);
}

Result<std::string> App::ReadNoteBoard(const std::string& path) { return readNoteBoard(path); }

Status App::WriteNoteBoard(const std::string& path, const std::string& content) {
  return writeNoteBoard(path, content);
}

Result<std::vector<std::string>> App::ListCharacters(const std::string& path) {
  return listCharacters(path);
}

Result<std::string> App::ReadCharacter(const std::string& path, const std::string& filename) {
  return readCharacter(path, filename);
}

Status App::WriteCharacter(const std::string& path, const std::string& filename,
                           const std::string& content) {
  return writeCharacter(path, filename, content);
}

Result<std::vector<std::string>> App::ListCodexEntries(const std::string& path) {
  return listCodexEntries(path);
}

Result<std::vector<EntryFields>> App::ListEntryFields(const std::string& path,
                                                      const std::string& kind,
                                                      const std::vector<std::string>& keys) {
  return listEntryFields(path, kind, keys);
}

Result<std::string> App::ReadCodexEntry(const std::string& path, const std::string& filename) {
  return readCodexEntry(path, filename);
}

Status App::WriteCodexEntry(const std::string& path, const std::string& filename,
                            const std::string& content) {
  return writeCodexEntry(path, filename, content);
}

Result<std::string> App::ReadWorldFile(const std::string& path, const std::string& name) {
  return readWorldFile(path, name);
}

Status App::WriteWorldFile(const std::string& path, const std::string& name,
                           const std::string& content) {
  return writeWorldFile(path, name, content);
}

Result<std::string> App::ReadAtlas(const std::string& path) { return readAtlas(path); }

Status App::WriteAtlas(const std::string& path, const std::string& content) {
  return writeAtlas(path, content);
}

Result<std::string> App::ImportMapImage(const std::string& path) {
  return importMapImage(shell(), path);
}

Result<std::string> App::ImportNotesText() { return importNotesText(shell()); }

// Trash

Status App::DeleteChapter(const std::string& path, const std::string& filename) {
  return trash_.deleteChapter(path, filename);
}

Status App::DeleteScene(const std::string& path, const std::string& filename) {
  return trash_.deleteScene(path, filename);
}

Status App::DeleteCharacter(const std::string& path, const std::string& filename) {
  return trash_.deleteCharacter(path, filename);
}

Status App::DeleteCodexEntry(const std::string& path, const std::string& filename) {
  return trash_.deleteCodexEntry(path, filename);
}

Status App::DeleteItem(const std::string& path, const std::string& kind, const std::string& title,
                       const std::string& payload) {
  return trash_.deleteItem(path, kind, title, payload);
}

Result<std::vector<TrashItem>> App::ListTrash(const std::string& path) {
  return trash_.listTrash(path);
}

Result<RestoreResult> App::RestoreTrashItem(const std::string& path, const std::string& id) {
  return trash_.restoreTrashItem(path, id);
}

Result<RestoreResult> App::ReadTrashItem(const std::string& path, const std::string& id) {
  return trash_.readTrashItem(path, id);
}

Status App::DiscardTrashItem(const std::string& path, const std::string& id) {
  return trash_.discardTrashItem(path, id);
}

Status App::EmptyTrash(const std::string& path) { return trash_.emptyTrash(path); }

// Version history and backup

Result<GitState> App::GitStatus(const std::string& path) { return gitStatus(path, *secrets_); }

Result<GitState> App::GitInit(const std::string& path) {
  return gitInit({*secrets_, config_.fallbackEmail}, path);
}

Result<GitState> App::GitCommit(const std::string& path, const std::string& message) {
  return gitCommit({*secrets_, config_.fallbackEmail}, path, message);
}

Result<std::vector<GitCommitInfo>> App::GitLog(const std::string& path, std::int64_t limit) {
  return gitLog(path, limit);
}

Result<GitState> App::GitSetRemote(const std::string& path, const std::string& url) {
  return gitSetRemote(*secrets_, path, url);
}

Result<GitState> App::GitPush(const std::string& path) { return gitPush(config_, *secrets_, path); }

Result<GitState> App::GitPull(const std::string& path) { return gitPull(config_, *secrets_, path); }

Result<std::optional<Project>> App::GitClone(const std::string& url) {
  return gitClone(shell(), grants_, config_, *secrets_, url);
}

Result<GitHubLogin> App::GitHubStartLogin() { return githubStartLogin(config_); }

Result<GitHubAccount> App::GitHubFinishLogin(const std::string& deviceCode, std::int64_t interval) {
  return githubFinishLogin(config_, *secrets_, deviceCode, interval);
}

Result<GitHubAccount> App::GitHubStatus() { return githubStatus(*secrets_); }

Result<std::vector<GitHubRepo>> App::GitHubListRepos() {
  return githubListRepos(config_, *secrets_);
}

Result<GitState> App::GitCreateRepo(const std::string& path) {
  return gitCreateRepo(config_, *secrets_, path);
}

// Shell and support

// Only web addresses leave the program; anything else (file:, custom
// schemes) is dropped rather than handed to the desktop.
Status App::OpenURL(const std::string& url) {
  if (isWebAddress(url)) shell().openInBrowser(url);
  return {};
}

Result<std::string> App::SupportURL() { return config_.supportURL; }

Result<std::vector<TipProduct>> App::TipProducts() { return std::vector<TipProduct>{}; }

Result<bool> App::Tip(const std::string&) {
  return fail("tips are only available in the App Store version");
}

}  // namespace oak
