#include "documents/map_image_route.h"

#include "core/records.h"
#include "documents/doc_files.h"
#include "documents/planning_files.h"

namespace oak {

namespace {

MapImageAnswer refusal(int status, const std::string& reason) {
  return {status, "application/json; charset=utf-8",
          Json{{"error", reason}}.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace

MapImageAnswer answerMapImage(const std::string& project, const std::string& name) {
  if (project.empty() || name.empty()) {
    return refusal(400, "a map image address names the project and the image");
  }
  if (auto book = checkBookPath(project); !book) return refusal(403, book.error().message);
  auto bytes = readMapImage(project, name);
  if (!bytes) return refusal(isNotFound(bytes.error()) ? 404 : 403, bytes.error().message);
  return {200, mapImageMime(splitExtension(name).second), std::move(*bytes)};
}

}  // namespace oak
