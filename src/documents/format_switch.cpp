// Switching the whole manuscript between Markdown and plain text: every
// chapter and scene is rewritten under its new extension, then the names
// in order.json and outline.json, then project.json.
#include <map>
#include <optional>
#include <set>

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

struct Formats {
  std::string current;
  std::string target;
};

std::string extensionOf(const std::string& format) { return format == "txt" ? ".txt" : ".md"; }

// The files of one folder that carry the old extension, in name order. A
// missing folder has none.
Result<std::vector<Conversion>> conversionsIn(const BookPath& folder, const Formats& formats) {
  auto names = bookFileNames(folder);
  if (!names) return fail(names.error());
  std::vector<Conversion> conversions;
  for (const std::string& name : *names) {
    auto [stem, ext] = splitExtension(name);
    if (lowerASCII(ext) == extensionOf(formats.current)) {
      conversions.push_back({folder, name, stem + extensionOf(formats.target)});
    }
  }
  return conversions;
}

// The text the switch writes under the new name.
Result<std::string> convertedText(const Conversion& c, const Formats& formats) {
  auto text = readBookFile(c.folder / c.from);
  if (!text) return fail(text.error());
  SplitDocument doc = splitDoc(*text, formats.current);
  return serializeDoc(doc.title, doc.body, formats.target);
}

// A file at the new name holding exactly what the switch would write there
// is the one an earlier run wrote before it stopped, not the writer's.
Result<bool> writtenByEarlierRun(const Conversion& c, const Formats& formats) {
  auto present = readBookFile(c.folder / c.to);
  if (!present) return false;
  auto wanted = convertedText(c, formats);
  if (!wanted) return fail(wanted.error());
  return *present == *wanted;
}

// A converted file must never replace one of the writer's files: any clash
// stops the switch before anything is touched.
Status checkNoClash(const std::vector<Conversion>& conversions, const Formats& formats) {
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
    if (!*taken) continue;
    auto ours = writtenByEarlierRun(c, formats);
    if (!ours) return fail(ours.error());
    if (!*ours) {
      return fail("a file named “" + c.to + "” already exists in " + where +
                  "; move or rename it, then switch again");
    }
  }
  return {};
}

Status convert(const Conversion& c, const Formats& formats) {
  auto text = convertedText(c, formats);
  if (!text) return fail(text.error());
  if (auto written = writeBookFile(c.folder / c.to, *text); !written) return written;
  return removeBookFile(c.folder / c.from);
}

// Old name -> new name for every name with the old extension whose
// converted twin is in the manuscript: this run's documents and those a run
// that stopped part-way converted. Chapters and scenes share it.
class Renames {
 public:
  static Result<Renames> after(const fs::path& project, const Formats& formats) {
    Renames renames;
    renames.oldExt_ = extensionOf(formats.current);
    renames.newExt_ = extensionOf(formats.target);
    for (const BookPath& folder : {docDir(project, "chapter"), docDir(project, "scene")}) {
      auto names = bookFileNames(folder);
      if (!names) return fail(names.error());
      for (std::string& name : *names) {
        if (splitExtension(name).second == renames.newExt_) {
          renames.converted_.insert(std::move(name));
        }
      }
    }
    return renames;
  }

  std::optional<std::string> find(std::string_view name) const {
    auto [stem, ext] = splitExtension(std::string(name));
    if (lowerASCII(ext) != oldExt_) return std::nullopt;
    std::string twin = stem + newExt_;
    if (!converted_.contains(twin)) return std::nullopt;
    return twin;
  }

 private:
  std::string oldExt_, newExt_;
  std::set<std::string, std::less<>> converted_;
};

void renameIn(std::optional<std::vector<std::string>>& names, const Renames& renames) {
  if (!names) return;
  for (std::string& name : *names) {
    if (auto renamed = renames.find(name)) name = *renamed;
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
    if (auto renamed = renames.find(text.substr(open + 1, close - open - 1))) {
      out.append(text.substr(copied, open + 1 - copied));
      out += *renamed;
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
Result<ProjectMeta> setManuscriptFormat(Services& services, Progress& progress,
                                        const std::string& path, const std::string& format) {
  const std::string target = format == "txt" ? "txt" : "md";
  const fs::path project = path;
  std::unique_lock switching(bookLocks(project).documents);
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  const std::string current = meta->manuscriptFormat;
  if (target == current) return saveFormat(project, target);

  const Formats formats{current, target};
  std::vector<Conversion> conversions;
  for (const BookPath& folder : {docDir(project, "chapter"), docDir(project, "scene")}) {
    auto found = conversionsIn(folder, formats);
    if (!found) return fail(found.error());
    conversions.insert(conversions.end(), found->begin(), found->end());
  }
  if (auto clear = checkNoClash(conversions, formats); !clear) return fail(clear.error());
  const auto total = static_cast<std::int64_t>(conversions.size());
  progress.report(0, total, "");
  for (std::int64_t done = 0; done < total; ++done) {
    if (auto going = progress.check(); !going) return fail(going.error());
    const Conversion& c = conversions[static_cast<std::size_t>(done)];
    if (auto converted = convert(c, formats); !converted) return fail(converted.error());
    progress.report(done + 1, total, c.to);
  }

  auto twins = Renames::after(project, formats);
  if (!twins) return fail(twins.error());
  const Renames& renames = *twins;
  auto renamed = services.orders.change(project, [&](ManuscriptOrder& order) {
    renameIn(order.chapters, renames);
    renameIn(order.scenes, renames);
    if (order.parts) {
      for (ManuscriptPart& part : *order.parts) {
        if (auto newName = renames.find(part.before)) part.before = *newName;
      }
    }
  });
  if (!renamed) return fail(renamed.error());
  if (auto outlined = renameInOutline(project, renames); !outlined) return fail(outlined.error());
  return saveFormat(project, target);
}

}  // namespace oak
