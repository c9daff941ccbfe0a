// Switching the whole manuscript between Markdown and plain text: every
// chapter and scene is rewritten under its new extension, then the names
// in order.json and outline.json, then project.json.
#include <map>

#include "documents/manuscript.h"
#include "documents/text_form.h"
#include "store/book_lock.h"
#include "store/project.h"

namespace oak {

namespace {

struct Conversion {
  BookPath folder;
  std::string from;
  std::string to;
};

// Old name -> new name; chapters and scenes share it.
using Renames = std::map<std::string, std::string, std::less<>>;

std::string extensionOf(const std::string& format) { return format == "txt" ? ".txt" : ".md"; }

// The files of one folder that carry the old extension, in name order. A
// missing folder has none.
Result<std::vector<Conversion>> conversionsIn(const BookPath& folder, const std::string& oldExt,
                                              const std::string& newExt) {
  auto names = bookFileNames(folder);
  if (!names) return fail(names.error());
  std::vector<Conversion> conversions;
  for (const std::string& name : *names) {
    auto [stem, ext] = splitExtension(name);
    if (lowerASCII(ext) == oldExt) conversions.push_back({folder, name, stem + newExt});
  }
  return conversions;
}

// A converted file must never replace one of the writer's files: any clash
// stops the switch before anything is touched.
Status checkNoClash(const std::vector<Conversion>& conversions) {
  std::map<fs::path, std::string> targets;
  for (const Conversion& c : conversions) {
    std::string where = c.folder.rel.string();
    auto [earlier, fresh] = targets.emplace(c.folder.rel / c.to, c.from);
    if (!fresh) {
      return fail("“" + earlier->second + "” and “" + c.from + "” would both become “" + c.to +
                  "” in " + where + "; rename one of them, then switch again");
    }
    auto taken = existsInBook(c.folder / c.to);
    if (!taken) return fail(taken.error());
    if (*taken) {
      return fail("a file named “" + c.to + "” already exists in " + where +
                  "; move or rename it, then switch again");
    }
  }
  return {};
}

Status convert(const Conversion& c, const std::string& from, const std::string& to) {
  auto text = readBookFile(c.folder / c.from);
  if (!text) return fail(text.error());
  SplitDocument doc = splitDoc(*text, from);
  if (auto written = writeBookFile(c.folder / c.to, serializeDoc(doc.title, doc.body, to));
      !written) {
    return written;
  }
  return removeBookFile(c.folder / c.from);
}

void renameIn(std::optional<std::vector<std::string>>& names, const Renames& renames) {
  if (!names) return;
  for (std::string& name : *names) {
    if (auto it = renames.find(name); it != renames.end()) name = it->second;
  }
}

// Every run between two double quotes that is a whole old name gets the new
// one; all else stays byte for byte. One pass, however many names changed.
std::string renameQuoted(std::string_view text, const Renames& renames) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t open = text.find('"'); open != std::string_view::npos;) {
    std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    if (auto it = renames.find(text.substr(open + 1, close - open - 1)); it != renames.end()) {
      out.append(text.substr(copied, open + 1 - copied));
      out += it->second;
      copied = close;
    }
    open = close;
  }
  out.append(text.substr(copied));
  return out;
}

// Every JSON string whose whole value is an old name gets the new one.
Status renameInOutline(const fs::path& project, const Renames& renames) {
  BookPath outline = bookRoot(project) / "outline.json";
  auto text = readBookFile(outline);
  if (!text) return isNotFound(text.error()) ? Status{} : fail(text.error());
  return writeBookFile(outline, renameQuoted(*text, renames));
}

// The project's format as it was read under the metadata lock, then saved
// under it with the new format: a goal changed meanwhile is kept.
Result<ProjectMeta> saveFormat(const fs::path& project, const std::string& format) {
  std::lock_guard lock(bookLocks(project).meta);
  auto meta = readProjectMeta(project);
  if (!meta) return fail(meta.error());
  meta->manuscriptFormat = format;
  return writeProjectMeta(project, std::move(*meta));
}

}  // namespace

// Holds the book's document lock alone from the first read to the last
// write, so no save lands in a document between its reading and removal.
Result<ProjectMeta> setManuscriptFormat(ManuscriptOrderWriter& orders, const std::string& path,
                                        const std::string& format) {
  const std::string target = format == "txt" ? "txt" : "md";
  const fs::path project = path;
  std::unique_lock switching(bookLocks(project).documents);
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  const std::string current = meta->manuscriptFormat;
  if (target == current) return saveFormat(project, target);

  std::vector<Conversion> conversions;
  for (const BookPath& folder : {docDir(project, "chapter"), docDir(project, "scene")}) {
    auto found = conversionsIn(folder, extensionOf(current), extensionOf(target));
    if (!found) return fail(found.error());
    conversions.insert(conversions.end(), found->begin(), found->end());
  }
  if (auto clear = checkNoClash(conversions); !clear) return fail(clear.error());

  Renames renames;
  for (const Conversion& c : conversions) {
    if (auto converted = convert(c, current, target); !converted) return fail(converted.error());
    renames[c.from] = c.to;
  }
  auto renamed = orders.change(project, [&](ManuscriptOrder& order) {
    renameIn(order.chapters, renames);
    renameIn(order.scenes, renames);
    if (order.parts) {
      for (ManuscriptPart& part : *order.parts) {
        if (auto it = renames.find(part.before); it != renames.end()) part.before = it->second;
      }
    }
  });
  if (!renamed) return fail(renamed.error());
  if (auto outlined = renameInOutline(project, renames); !outlined) return fail(outlined.error());
  return saveFormat(project, target);
}

}  // namespace oak
