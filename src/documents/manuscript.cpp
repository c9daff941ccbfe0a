// Chapters and scenes: listing in the writer's order, reading, writing,
// the order and part dividers in manuscript/order.json, and promotion.
#include "app/app.h"
#include "documents/doc_files.h"
#include "documents/manuscript_order.h"
#include "documents/text_form.h"

namespace oak {

namespace {

Result<std::vector<ChapterInfo>> listInOrder(const fs::path& folder,
                                             const std::optional<std::vector<std::string>>& order) {
  auto docs = listDocs(folder);
  if (docs && order) sortDocsByOrder(*docs, *order);
  return docs;
}

}  // namespace

Result<std::vector<ChapterInfo>> App::ListChapters(const std::string& path) {
  return listInOrder(docDir(path, "chapter"), readManuscriptOrder(path).chapters);
}

Result<std::vector<ChapterInfo>> App::ListScenes(const std::string& path) {
  return listInOrder(docDir(path, "scene"), readManuscriptOrder(path).scenes);
}

Result<std::string> App::ReadChapter(const std::string& path, const std::string& filename) {
  return readNamed(docDir(path, "chapter"), filename);
}

Result<std::string> App::ReadScene(const std::string& path, const std::string& filename) {
  return readNamed(docDir(path, "scene"), filename);
}

Status App::WriteChapter(const std::string& path, const std::string& filename,
                         const std::string& content) {
  return writeNamed(docDir(path, "chapter"), filename, content, FolderRule::mustExist);
}

Status App::WriteScene(const std::string& path, const std::string& filename,
                       const std::string& content) {
  return writeNamed(docDir(path, "scene"), filename, content, FolderRule::create);
}

// Two overlapping rewrites of order.json would each keep the lists they
// read, so one would lose the other's change; the lock makes them queue.
Status App::SetManuscriptOrder(const std::string& path, const std::string& kind,
                               const std::vector<std::string>& names) {
  std::lock_guard lock(orderMu_);
  ManuscriptOrder order = readManuscriptOrder(path);
  (kind == "scene" ? order.scenes : order.chapters) = names;
  return writeManuscriptOrder(path, order);
}

Status App::SetParts(const std::string& path, const std::vector<ManuscriptPart>& parts) {
  std::lock_guard lock(orderMu_);
  ManuscriptOrder order = readManuscriptOrder(path);
  order.parts = parts;
  return writeManuscriptOrder(path, order);
}

Result<std::vector<ManuscriptPart>> App::ListParts(const std::string& path) {
  return readManuscriptOrder(path).parts.value_or(std::vector<ManuscriptPart>{});
}

// Choosing a free name and moving into it are two steps; restoring from the
// trash fills the same folder under the trash lock, so promotion takes it
// too and two moves never pick the same name.
Result<std::string> App::PromoteSceneToChapter(const std::string& path,
                                               const std::string& filename) {
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  std::lock_guard lock(trashMu_);
  fs::path chapters = docDir(path, "chapter");
  auto chosen = availableName(chapters, *name);
  if (!chosen) return fail(chosen.error());
  if (auto moved = moveFile(docDir(path, "scene") / *name, chapters / *chosen); !moved) {
    return fail(moved.error());
  }
  return *chosen;
}

}  // namespace oak
