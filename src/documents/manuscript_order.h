#pragma once
// manuscript/order.json: the writer's order of chapters and scenes and the
// part dividers. Lists never set stay absent and are written as null.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "store/book_files.h"

namespace oak {

struct ManuscriptOrder {
  std::optional<std::vector<std::string>> chapters;
  std::optional<std::vector<std::string>> scenes;
  std::optional<std::vector<ManuscriptPart>> parts;
};

BookPath manuscriptOrderPath(const fs::path& project);

// Never fails: a missing or damaged file gives what could be decoded.
ManuscriptOrder readManuscriptOrder(const fs::path& project);
Status writeManuscriptOrder(const fs::path& project, const ManuscriptOrder& order);

// Changes order.json one at a time: two overlapping rewrites would each
// keep the lists they read, so one would lose the other's change.
class ManuscriptOrderWriter {
 public:
  // Reads the order, lets `edit` change it, and writes it back.
  Status change(const fs::path& project, const std::function<void(ManuscriptOrder&)>& edit);

 private:
  std::mutex mu_;
};

// Chapter file name -> trimmed part label, as the export and the compile
// print them; blank labels count for nothing, and a later part before the
// same chapter wins.
std::map<std::string, std::string> partLabels(const fs::path& project);

// Listed names first in their order (the last appearance counts), then the
// others by file name.
void sortDocsByOrder(std::vector<ChapterInfo>& docs, const std::vector<std::string>& order);

}  // namespace oak
