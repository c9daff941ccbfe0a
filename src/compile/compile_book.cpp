/*
 * Carries a compile from the chosen settings to a finished book. The save dialog supplies a
 * target, a plan gathers the metadata, chapter list and layout values, and the chapters then pass
 * through the writer one after another into a pending file. The plan is complete before the writer
 * begins, because the writer gets the book's facts first. Each step hands its failure straight
 * back, which skips the commit at the end.
 */
#include "compile/compile_book.h"

#include <map>

#include "compile/chapter_reader.h"
#include "compile/font_choice.h"
#include "documents/manuscript.h"
#include "store/project.h"

namespace oak::compile {

namespace {

struct FormatFile {
  const char* extension;
  const char* filterName;
};

// A format needs a row here to be offered in the dialog, besides its place in kFormats and a
// writer from the maker.
const std::map<std::string, FormatFile, std::less<>>& formatFiles() {
  static const std::map<std::string, FormatFile, std::less<>> files{
      {"docx", {".docx", "Word document (*.docx)"}},
      {"odt", {".odt", "OpenDocument text (*.odt)"}},
      {"epub", {".epub", "EPUB book (*.epub)"}},
      {"pdf", {".pdf", "PDF document (*.pdf)"}},
  };
  return files;
}

// The book as read before the first chapter is written: what the writer
// needs besides the chapters, and the chapters to read.
struct BookPlan {
  ProjectMeta meta;
  std::vector<ChapterInfo> chapters;
  std::map<std::string, std::string> parts;
  BookInfo info;
  std::string fontNote;
};

// The identifier is made once and kept in compile.json, so every compile of
// the book carries the same one.
Result<std::string> keptIdentifier(const fs::path& project, const CompileSettings& settings) {
  if (!settings.identifier.empty()) return settings.identifier;
  // What gets written back is the stored file with an identifier added, not the settings asked
  // for, so compiling with one-off choices does not save them.
  CompileSettings stored = readCompileFile(project);
  if (stored.identifier.empty()) {
    if (auto written = writeCompileFile(project, stored); !written) return fail(written.error());
    // writeCompileFile takes its settings by value and makes the identifier in its own copy, so
    // the new one can be had only by reading the file again.
    stored = readCompileFile(project);
  }
  return stored.identifier;
}

Result<BookPlan> planBook(const std::string& path, const CompileSettings& asked) {
  BookPlan plan;
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  plan.meta = std::move(*meta);
  auto chapters = listChapters(path);
  if (!chapters) return fail(chapters.error());
  plan.chapters = std::move(*chapters);
  plan.parts = partLabels(path);

  const LocaleNames locale = localeFromEnvironment();
  // Blank fields are filled for this run alone; nothing here saves them.
  const CompileSettings settings = withDefaults(asked, defaultsFor(plan.meta, asked, locale));
  auto identifier = keptIdentifier(path, settings);
  if (!identifier) return fail(identifier.error());
  // The font goes in as it was asked for, so a blank one is still blank here and not yet the
  // preset's font.
  FontChoice font = chooseFont(asked.font, settings.preset);
  plan.fontNote = std::move(font.note);

  BookInfo& info = plan.info;
  info.title = cleanText(plan.meta.name);
  info.author = cleanText(plan.meta.author);
  info.language = settings.language;
  info.identifier = std::move(*identifier);
  // Any preset other than "book" compiles as a manuscript.
  info.preset = settings.preset == "book" ? Preset::Book : Preset::Manuscript;
  info.paper = paperOfLocale(locale.paper);
  info.titlePage = settings.titlePage;
  info.sceneBreak = cleanText(settings.sceneBreak);
  info.font = std::move(font.family);
  info.surname = cleanText(settings.surname);
  info.shortTitle = cleanText(settings.shortTitle);
  info.contact = readContact();
  // Both totals come from the chapter list, so the writer has them at begin, before writeChapters
  // reads the first text.
  for (const ChapterInfo& chapter : plan.chapters) info.words += chapter.wordCount;
  info.chapterCount = static_cast<int>(plan.chapters.size());
  return plan;
}

// The index must lie within the plan's chapters; it is stored counted from 0. Part labels are
// looked up by filename, and a chapter without one keeps its part as it was made.
Result<Chapter> readBookChapter(const std::string& path, const BookPlan& plan, std::size_t index) {
  const ChapterInfo& listed = plan.chapters[index];
  auto text = readBookFile(docDir(path, "chapter") / listed.filename);
  if (!text) return fail(text.error());
  Chapter chapter = readChapterText(*text, plan.meta.manuscriptFormat);
  chapter.index = static_cast<int>(index);
  if (auto part = plan.parts.find(listed.filename); part != plan.parts.end()) {
    chapter.part = cleanText(part->second);
  }
  return chapter;
}

std::string progressLabel(std::size_t done, std::size_t total) {
  return "Compiling… " + std::to_string(done) + " of " + std::to_string(total) + " chapters";
}

// Every chapter through the writer, one at a time, so only one is held.
Status writeChapters(Progress& progress, const std::string& path, const BookPlan& plan,
                     FormatWriter& writer, const fs::path& out) {
  // The writer sees begin, then the chapters in order, then finish. A book without chapters still
  // gets begin and finish.
  if (auto begun = writer.begin(plan.info, out); !begun) return begun;
  const std::size_t total = plan.chapters.size();
  for (std::size_t i = 0; i < total; ++i) {
    // The count is of chapters already done: a book of three reports 0, 1 and 2 of 3 in the loop
    // and 3 of 3 after it.
    progress.report(static_cast<std::int64_t>(i), static_cast<std::int64_t>(total),
                    progressLabel(i, total));
    if (auto go = progress.check(); !go) return go;
    auto chapter = readBookChapter(path, plan, i);
    if (!chapter) return fail(chapter.error());
    if (auto written = writer.chapter(*chapter); !written) return written;
  }
  progress.report(static_cast<std::int64_t>(total), static_cast<std::int64_t>(total),
                  progressLabel(total, total));
  if (auto finished = writer.finish(); !finished) return finished;
  // Asked once more because a cancel may come during the last chapter or finish; failing here
  // keeps compileBookTo from committing the file.
  return progress.check();
}

std::string outcomeMessage(const BookPlan& plan) {
  std::string message = "Compiled " + std::to_string(plan.chapters.size()) +
                        (plan.chapters.size() == 1 ? " chapter." : " chapters.");
  // The note is given its full stop here, so it must come without one.
  if (!plan.fontNote.empty()) message += " " + plan.fontNote + ".";
  return message;
}

}  // namespace

void to_json(Json& j, const CompileOutcome& v) {
  j = Json{{"path", v.path}, {"message", v.message}};
}

Result<CompileOutcome> compileBookTo(Progress& progress, const std::string& path,
                                     const CompileSettings& settings, const fs::path& target,
                                     const WriterMaker& maker) {
  // Checked here as well as in compileBook, since this function can be called directly with a
  // target and a maker of its own.
  std::unique_ptr<FormatWriter> writer = maker(settings.format);
  if (!writer) return fail("unknown compile format " + quote(settings.format));
  // A target that cannot be written fails before the book is read.
  auto pending = PendingFile::beside(target);
  if (!pending) return fail(pending.error());
  auto plan = planBook(path, settings);
  if (!plan) return fail(plan.error());
  if (auto written = writeChapters(progress, path, *plan, *writer, pending->path()); !written) {
    return fail(written.error());
  }
  writer.reset();  // a writer may hold the file open until it goes
  if (auto committed = pending->commit(); !committed) return fail(committed.error());
  return CompileOutcome{target.string(), outcomeMessage(*plan)};
}

Result<std::optional<CompileOutcome>> compileBook(Services& services, Progress& progress,
                                                  const std::string& path,
                                                  const CompileSettings& settings) {
  // An unknown format is refused before the dialog opens, so nobody picks a place for a file that
  // cannot be made.
  auto file = formatFiles().find(settings.format);
  if (file == formatFiles().end()) return fail("unknown compile format " + quote(settings.format));
  // Read only for the suggested filename; planBook reads the metadata again for the book itself.
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  SaveDialog dialog;
  dialog.title = "Compile";
  dialog.defaultName = manuscriptFileStem(meta->name) + file->second.extension;
  dialog.filters = {FileFilter{file->second.filterName, std::string("*") + file->second.extension}};
  dialog.canCreateFolders = true;
  auto chosen = services.shell().chooseSaveFile(dialog);
  if (!chosen) return fail(chosen.error());
  // An empty path means the dialog was dismissed, which is a success without an outcome and not an
  // error.
  if (chosen->empty()) return std::nullopt;
  auto outcome = compileBookTo(progress, path, settings, *chosen);
  if (!outcome) return fail(outcome.error());
  return std::optional(std::move(*outcome));
}

}  // namespace oak::compile
