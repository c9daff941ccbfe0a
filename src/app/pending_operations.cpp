#include "app/app.h"

// Operations whose module is not built yet answer plainly instead of
// missing from the surface. Each module removes its lines as it lands.

namespace oak {

namespace {

std::unexpected<Error> notYet(const char* name) {
  return fail(std::string(name) + " is not available yet");
}

}  // namespace

Result<std::optional<Project>> App::CreateProject(const std::string&) { return notYet("CreateProject"); }
Result<std::optional<Project>> App::OpenProject() { return notYet("OpenProject"); }
Result<Project> App::LoadProject(const std::string&) { return notYet("LoadProject"); }
Result<ProjectMeta> App::SaveProjectMeta(const std::string&, const ProjectMeta&) { return notYet("SaveProjectMeta"); }
Result<ProjectMeta> App::SetManuscriptFormat(const std::string&, const std::string&) { return notYet("SetManuscriptFormat"); }
Result<std::string> App::ExportManuscript(const std::string&, const std::string&) { return notYet("ExportManuscript"); }
Result<std::vector<ChapterInfo>> App::ListChapters(const std::string&) { return notYet("ListChapters"); }
Result<std::string> App::ReadChapter(const std::string&, const std::string&) { return notYet("ReadChapter"); }
Status App::WriteChapter(const std::string&, const std::string&, const std::string&) { return notYet("WriteChapter"); }
Result<std::vector<ChapterInfo>> App::ListScenes(const std::string&) { return notYet("ListScenes"); }
Result<std::string> App::ReadScene(const std::string&, const std::string&) { return notYet("ReadScene"); }
Status App::WriteScene(const std::string&, const std::string&, const std::string&) { return notYet("WriteScene"); }
Status App::SetManuscriptOrder(const std::string&, const std::string&, const std::vector<std::string>&) { return notYet("SetManuscriptOrder"); }
Result<std::vector<ManuscriptPart>> App::ListParts(const std::string&) { return notYet("ListParts"); }
Status App::SetParts(const std::string&, const std::vector<ManuscriptPart>&) { return notYet("SetParts"); }
Result<std::string> App::PromoteSceneToChapter(const std::string&, const std::string&) { return notYet("PromoteSceneToChapter"); }
Result<std::string> App::ReadOutline(const std::string&) { return notYet("ReadOutline"); }
Status App::WriteOutline(const std::string&, const std::string&) { return notYet("WriteOutline"); }
Result<std::string> App::ReadNoteBoard(const std::string&) { return notYet("ReadNoteBoard"); }
Status App::WriteNoteBoard(const std::string&, const std::string&) { return notYet("WriteNoteBoard"); }
Result<std::vector<std::string>> App::ListCharacters(const std::string&) { return notYet("ListCharacters"); }
Result<std::string> App::ReadCharacter(const std::string&, const std::string&) { return notYet("ReadCharacter"); }
Status App::WriteCharacter(const std::string&, const std::string&, const std::string&) { return notYet("WriteCharacter"); }
Result<std::vector<std::string>> App::ListCodexEntries(const std::string&) { return notYet("ListCodexEntries"); }
Result<std::string> App::ReadCodexEntry(const std::string&, const std::string&) { return notYet("ReadCodexEntry"); }
Status App::WriteCodexEntry(const std::string&, const std::string&, const std::string&) { return notYet("WriteCodexEntry"); }
Result<std::string> App::ReadWorldFile(const std::string&, const std::string&) { return notYet("ReadWorldFile"); }
Status App::WriteWorldFile(const std::string&, const std::string&, const std::string&) { return notYet("WriteWorldFile"); }
Result<std::string> App::ReadAtlas(const std::string&) { return notYet("ReadAtlas"); }
Status App::WriteAtlas(const std::string&, const std::string&) { return notYet("WriteAtlas"); }
Result<std::string> App::ImportMapImage(const std::string&) { return notYet("ImportMapImage"); }
Result<std::string> App::ReadMapImage(const std::string&, const std::string&) { return notYet("ReadMapImage"); }
Result<std::string> App::ImportNotesText() { return notYet("ImportNotesText"); }
Result<GitState> App::GitStatus(const std::string&) { return notYet("GitStatus"); }
Result<GitState> App::GitInit(const std::string&) { return notYet("GitInit"); }
Result<GitState> App::GitCommit(const std::string&, const std::string&) { return notYet("GitCommit"); }
Result<std::vector<GitCommitInfo>> App::GitLog(const std::string&, std::int64_t) { return notYet("GitLog"); }
Result<GitState> App::GitSetRemote(const std::string&, const std::string&) { return notYet("GitSetRemote"); }
Result<GitState> App::GitPush(const std::string&) { return notYet("GitPush"); }
Result<GitState> App::GitPull(const std::string&) { return notYet("GitPull"); }
Result<std::optional<Project>> App::GitClone(const std::string&) { return notYet("GitClone"); }

}  // namespace oak
