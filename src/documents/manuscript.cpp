// Chapters and scenes: listing in the writer's order, reading, writing,
// the order and part dividers in manuscript/order.json, and promotion.
#include "documents/manuscript.h"

#include "documents/text_form.h"

namespace oak {

namespace {

Result<std::vector<ChapterInfo>> listInOrder(const BookPath& folder,
                                             const std::optional<std::vector<std::string>>& order) {
  auto docs = listDocs(folder);
  if (docs && order) sortDocsByOrder(*docs, *order);
  return docs;
}

}  // namespace

Result<std::vector<ChapterInfo>> listChapters(const std::string& path) {
  return listInOrder(docDir(path, "chapter"), readManuscriptOrder(path).chapters);
}

Result<std::vector<ChapterInfo>> listScenes(const std::string& path) {
  return listInOrder(docDir(path, "scene"), readManuscriptOrder(path).scenes);
}

Result<std::string> readChapter(const std::string& path, const std::string& filename) {
  return readNamed(docDir(path, "chapter"), filename);
}

Result<std::string> readScene(const std::string& path, const std::string& filename) {
  return readNamed(docDir(path, "scene"), filename);
}

Status writeChapter(const std::string& path, const std::string& filename,
                    const std::string& content) {
  return writeNamed(docDir(path, "chapter"), filename, content, FolderRule::mustExist);
}

Status writeScene(const std::string& path, const std::string& filename,
                  const std::string& content) {
  return writeNamed(docDir(path, "scene"), filename, content, FolderRule::create);
}

Status setManuscriptOrder(Services& services, const std::string& path, const std::string& kind,
                          const std::vector<std::string>& names) {
  return services.orders.change(path, [&](ManuscriptOrder& order) {
    (kind == "scene" ? order.scenes : order.chapters) = names;
  });
}

Status setParts(Services& services, const std::string& path,
                const std::vector<ManuscriptPart>& parts) {
  return services.orders.change(path, [&](ManuscriptOrder& order) { order.parts = parts; });
}

Result<std::vector<ManuscriptPart>> listParts(const std::string& path) {
  return readManuscriptOrder(path).parts.value_or(std::vector<ManuscriptPart>{});
}

// Restoring from the trash fills the same folder: both take turns in
// `services.moves`, so two never pick the same name.
Result<std::string> promoteSceneToChapter(Services& services, const std::string& path,
                                          const std::string& filename) {
  auto name = safeName(filename);
  if (!name) return fail(name.error());
  return services.moves.moveToFreeName(docDir(path, "scene") / *name, docDir(path, "chapter"),
                                       *name);
}

}  // namespace oak
