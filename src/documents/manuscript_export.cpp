// Exporting the chapters, in manuscript order and under their part
// headings, as one Markdown or plain-text file the writer places.
#include <glib.h>

#include <map>
#include <memory>

#include "documents/manuscript.h"
#include "documents/text_form.h"
#include "store/project.h"

namespace oak {

namespace {

std::string upperCase(const std::string& text) {
  std::unique_ptr<gchar, decltype(&g_free)> upper(
      g_utf8_strup(text.c_str(), static_cast<gssize>(text.size())), &g_free);
  return upper ? std::string(upper.get()) : text;
}

struct ExportPlan {
  std::string projectFormat;  // how chapter files are read
  std::string exportFormat;   // how the export is written
};

Result<std::string> assembleManuscript(const fs::path& project,
                                       const std::vector<ChapterInfo>& chapters,
                                       const ExportPlan& plan) {
  const bool markdown = plan.exportFormat == "md";
  const std::map<std::string, std::string> labels = partLabels(project);
  const std::string chapterMark = !markdown ? "" : labels.empty() ? "# " : "## ";
  std::string out;
  for (const ChapterInfo& chapter : chapters) {
    if (auto label = labels.find(chapter.filename); label != labels.end()) {
      if (!out.empty()) out += '\n';
      out += markdown ? "# " + label->second : upperCase(label->second);
      out += "\n\n";
    }
    auto text = readBookFile(docDir(project, "chapter") / chapter.filename);
    if (!text) return fail(text.error());
    SplitDocument doc = splitDoc(*text, plan.projectFormat);
    if (!out.empty()) out += '\n';
    if (std::string_view title = trimSpace(doc.title); !title.empty()) {
      out += chapterMark;
      out += title;
      out += "\n\n";
    }
    std::string_view body = doc.body;
    while (body.ends_with('\n')) body.remove_suffix(1);
    out += body;
    out += '\n';
  }
  return out;
}

std::string defaultExportName(const std::string& projectName, const std::string& format) {
  return manuscriptFileStem(projectName) + (format == "txt" ? ".txt" : ".md");
}

}  // namespace

std::string manuscriptFileStem(const std::string& projectName) {
  std::string slug = slugify(projectName);
  return slug == "untitled-project" ? "manuscript" : slug;
}

Result<std::string> exportManuscript(Services& services, const std::string& path,
                                     const std::string& format) {
  const std::string exportFormat = format == "txt" ? "txt" : "md";
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  auto chapters = listChapters(path);
  if (!chapters) return fail(chapters.error());
  auto text = assembleManuscript(path, *chapters, {meta->manuscriptFormat, exportFormat});
  if (!text) return fail(text.error());

  SaveDialog dialog;
  dialog.title = "Export manuscript";
  dialog.defaultName = defaultExportName(meta->name, exportFormat);
  dialog.filters = {exportFormat == "txt" ? FileFilter{"Plain text (*.txt)", "*.txt"}
                                          : FileFilter{"Markdown (*.md)", "*.md"}};
  dialog.canCreateFolders = true;
  auto chosen = services.shell().chooseSaveFile(dialog);
  if (!chosen) return fail(chosen.error());
  if (chosen->empty()) return std::string();
  if (auto written = writeFileAtomic(*chosen, *text); !written) return fail(written.error());
  return *chosen;
}

}  // namespace oak
