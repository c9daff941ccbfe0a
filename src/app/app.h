#pragma once
// The one service object. Every exported operation is a method here; the
// operation table maps names and positional JSON arguments onto them.
// Methods are defined in the module that owns their concern.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/records.h"
#include "core/result.h"
#include "core/shell.h"

namespace oak {

class App {
 public:
  explicit App(AppConfig config = {});

  // Called once by the shell when it starts; not exposed to the interface.
  void startup(Shell* shell);
  const AppConfig& config() const { return config_; }
  // Where the GitHub credential lives (AppConfig::secretStore, else the system's store).
  SecretBackend& secrets() { return *secrets_; }

  // Project store
  Result<std::optional<Project>> CreateProject(const std::string& name);
  Result<std::optional<Project>> OpenProject();
  Result<Project> LoadProject(const std::string& path);
  Result<ProjectMeta> SaveProjectMeta(const std::string& path, const ProjectMeta& meta);

  // Manuscript
  Result<ProjectMeta> SetManuscriptFormat(const std::string& path, const std::string& format);
  Result<std::string> ExportManuscript(const std::string& path, const std::string& format);
  Result<std::vector<ChapterInfo>> ListChapters(const std::string& path);
  Result<std::string> ReadChapter(const std::string& path, const std::string& filename);
  Status WriteChapter(const std::string& path, const std::string& filename,
                      const std::string& content);
  Result<std::vector<ChapterInfo>> ListScenes(const std::string& path);
  Result<std::string> ReadScene(const std::string& path, const std::string& filename);
  Status WriteScene(const std::string& path, const std::string& filename,
                    const std::string& content);
  Status SetManuscriptOrder(const std::string& path, const std::string& kind,
                            const std::vector<std::string>& names);
  Result<std::vector<ManuscriptPart>> ListParts(const std::string& path);
  Status SetParts(const std::string& path, const std::vector<ManuscriptPart>& parts);
  Result<std::string> PromoteSceneToChapter(const std::string& path, const std::string& filename);

  // Planning and world files
  Result<std::string> ReadOutline(const std::string& path);
  Status WriteOutline(const std::string& path, const std::string& content);
  Result<std::string> ReadNoteBoard(const std::string& path);
  Status WriteNoteBoard(const std::string& path, const std::string& content);
  Result<std::vector<std::string>> ListCharacters(const std::string& path);
  Result<std::string> ReadCharacter(const std::string& path, const std::string& filename);
  Status WriteCharacter(const std::string& path, const std::string& filename,
                        const std::string& content);
  Result<std::vector<std::string>> ListCodexEntries(const std::string& path);
  Result<std::string> ReadCodexEntry(const std::string& path, const std::string& filename);
  Status WriteCodexEntry(const std::string& path, const std::string& filename,
                         const std::string& content);
  Result<std::string> ReadWorldFile(const std::string& path, const std::string& name);
  Status WriteWorldFile(const std::string& path, const std::string& name,
                        const std::string& content);
  Result<std::string> ReadAtlas(const std::string& path);
  Status WriteAtlas(const std::string& path, const std::string& content);
  Result<std::string> ImportMapImage(const std::string& path);
  Result<std::string> ReadMapImage(const std::string& path, const std::string& filename);
  Result<std::string> ImportNotesText();

  // Trash
  Status DeleteChapter(const std::string& path, const std::string& filename);
  Status DeleteScene(const std::string& path, const std::string& filename);
  Status DeleteCharacter(const std::string& path, const std::string& filename);
  Status DeleteCodexEntry(const std::string& path, const std::string& filename);
  Status DeleteItem(const std::string& path, const std::string& kind, const std::string& title,
                    const std::string& payload);
  Result<std::vector<TrashItem>> ListTrash(const std::string& path);
  Result<RestoreResult> RestoreTrashItem(const std::string& path, const std::string& id);
  Status DiscardTrashItem(const std::string& path, const std::string& id);
  Status EmptyTrash(const std::string& path);

  // Version history and backup
  Result<GitState> GitStatus(const std::string& path);
  Result<GitState> GitInit(const std::string& path);
  Result<GitState> GitCommit(const std::string& path, const std::string& message);
  Result<std::vector<GitCommitInfo>> GitLog(const std::string& path, std::int64_t limit);
  Result<GitState> GitSetRemote(const std::string& path, const std::string& url);
  Result<GitState> GitPush(const std::string& path);
  Result<GitState> GitPull(const std::string& path);
  Result<std::optional<Project>> GitClone(const std::string& url);
  Result<GitHubLogin> GitHubStartLogin();
  Result<GitHubAccount> GitHubFinishLogin(const std::string& deviceCode, std::int64_t interval);
  Result<GitHubAccount> GitHubStatus();
  Result<std::vector<GitHubRepo>> GitHubListRepos();
  Result<GitState> GitCreateRepo(const std::string& path);

  // Shell and support
  Status OpenURL(const std::string& url);
  Result<std::string> SupportURL();
  Result<std::vector<TipProduct>> TipProducts();
  Result<bool> Tip(const std::string& productId);

  // Folder grants, called by the project operations.
  void rememberFolder(const std::string& folder);
  void unlockFolder(const std::string& folder);

 private:
  Shell& shell();
  // Asks where a new book goes (under the books folder, never inside a
  // book): the chosen folder, or "" when the writer cancels.
  Result<std::string> chooseNewBookPlace(std::string title);

  AppConfig config_;
  std::shared_ptr<SecretBackend> secrets_;
  std::atomic<Shell*> ctx_{nullptr};
  std::mutex trashMu_;
  std::shared_ptr<BookmarkPlatform> bookmarks_;
  std::mutex bookmarksMu_;
  std::set<std::string> openedFolders_;  // granted or restored in this run
  // Serialises the read-change-write of manuscript/order.json.
  std::mutex orderMu_;
};

}  // namespace oak
