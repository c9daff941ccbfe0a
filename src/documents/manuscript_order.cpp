#include "documents/manuscript_order.h"

#include <algorithm>
#include <unordered_map>

#include "core/json.h"
#include "core/text.h"

namespace oak {

BookPath manuscriptOrderPath(const fs::path& project) {
  return bookRoot(project) / "manuscript" / "order.json";
}

namespace {

std::optional<std::vector<std::string>> decodeNames(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<std::string> names;
  for (const Json& item : list) {
    if (item.is_string()) names.push_back(item.get<std::string>());
  }
  return names;
}

std::optional<std::vector<ManuscriptPart>> decodeParts(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<ManuscriptPart> parts;
  for (const Json& item : list) {
    if (auto part = decodeManuscriptPart(item)) parts.push_back(std::move(*part));
  }
  return parts;
}

template <class T>
Json listOrNull(const std::optional<std::vector<T>>& list) {
  if (!list) return nullptr;
  Json out = Json::array();
  for (const T& item : *list) out.push_back(Json(item));
  return out;
}

}  // namespace

ManuscriptOrder readManuscriptOrder(const fs::path& project) {
  ManuscriptOrder order;
  auto text = readBookFile(manuscriptOrderPath(project));
  if (!text) return order;
  auto j = parseJSON(*text);
  if (!j || !j->is_object()) return order;
  if (auto it = j->find("chapters"); it != j->end()) order.chapters = decodeNames(*it);
  if (auto it = j->find("scenes"); it != j->end()) order.scenes = decodeNames(*it);
  if (auto it = j->find("parts"); it != j->end()) order.parts = decodeParts(*it);
  return order;
}

Status writeManuscriptOrder(const fs::path& project, const ManuscriptOrder& order) {
  Json j = Json::object();
  j["chapters"] = listOrNull(order.chapters);
  j["scenes"] = listOrNull(order.scenes);
  j["parts"] = listOrNull(order.parts);
  return writeBookFile(manuscriptOrderPath(project), encodeJSON(j));
}

std::map<std::string, std::string> partLabels(const fs::path& project) {
  std::map<std::string, std::string> labels;
  ManuscriptOrder order = readManuscriptOrder(project);
  for (const ManuscriptPart& part : order.parts.value_or(std::vector<ManuscriptPart>{})) {
    std::string label(trimSpace(part.label));
    if (!label.empty()) labels[part.before] = std::move(label);
  }
  return labels;
}

void sortDocsByOrder(std::vector<ChapterInfo>& docs, const std::vector<std::string>& order) {
  std::unordered_map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
  auto rank = [&](const ChapterInfo& doc) {
    auto it = position.find(doc.filename);
    return it == position.end() ? order.size() : it->second;
  };
  std::stable_sort(docs.begin(), docs.end(), [&](const ChapterInfo& a, const ChapterInfo& b) {
    std::size_t ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    return ra == order.size() && a.filename < b.filename;
  });
}

Status ManuscriptOrderWriter::change(const fs::path& project,
                                     const std::function<void(ManuscriptOrder&)>& edit) {
  std::lock_guard lock(mu_);
  ManuscriptOrder order = readManuscriptOrder(project);
  edit(order);
  return writeManuscriptOrder(project, order);
}

}  // namespace oak
