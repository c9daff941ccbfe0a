#pragma once
// The one service object. Every exported operation is a method here; the
// operation table maps names and positional JSON arguments onto them. Each
// method hands its operation to the module that owns the concern, with what
// that module needs: the shell, the settings, the secret store, and the
// objects that own each lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/records.h"
#include "core/result.h"
#include "core/shell.h"
#include "documents/doc_files.h"
#include "documents/manuscript_order.h"
#include "documents/planning_files.h"
#include "history/credential_store.h"
#include "store/folder_grants.h"
#include "trash/trash.h"

namespace oak {

// What App reaches beyond the program through. Each program's main picks
// them (the system's store and bookmarks, or stand-ins); both are required.
struct Services {
  std::shared_ptr<SecretBackend> secrets;
  std::shared_ptr<BookmarkPlatform> bookmarks;
};

class App {
 public:
  explicit App(Services services, AppConfig config = {});

  // Called once by the shell when it starts; not exposed to the interface.
  void startup(Shell* shell);

  // Project store
  Result<std::optional<Project>> CreateProject(const std::string& name);
  Result<std::optional<Project>> OpenProject();
  Result<Project> LoadProject(const std::string& path);
  // The book named on the command line, opened as if chosen in the open
  // dialog; not exposed to the interface.
  Result<Project> openNamedBook(const std::string& folder);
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
  Result<std::vector<EntryFields>> ListEntryFields(const std::string& path, const std::string& kind,
                                                   const std::vector<std::string>& keys);
  Result<std::string> ReadCodexEntry(const std::string& path, const std::string& filename);
  Status WriteCodexEntry(const std::string& path, const std::string& filename,
                         const std::string& content);
  Result<std::string> ReadWorldFile(const std::string& path, const std::string& name);
  Status WriteWorldFile(const std::string& path, const std::string& name,
                        const std::string& content);
  Result<std::string> ReadAtlas(const std::string& path);
  Status WriteAtlas(const std::string& path, const std::string& content);
  Result<std::string> ImportMapImage(const std::string& path);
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
  Result<RestoreResult> ReadTrashItem(const std::string& path, const std::string& id);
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

 private:
  Shell& shell();

  AppConfig config_;
  std::shared_ptr<SecretBackend> secrets_;
  std::atomic<Shell*> ctx_{nullptr};
  GrantedFolders grants_;
  ManuscriptOrderWriter orders_;
  DocumentMoves moves_;
  Trash trash_{moves_};
};

}  // namespace oak
