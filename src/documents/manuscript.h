#pragma once
// The manuscript operations: chapters and scenes in the writer's order,
// their part dividers, promotion (manuscript.cpp), the switch between
// Markdown and plain text (format_switch.cpp) and the export
// (manuscript_export.cpp).
#include <string>
#include <vector>

#include "core/progress.h"
#include "core/records.h"
#include "core/services.h"
#include "documents/doc_files.h"
#include "documents/manuscript_order.h"

namespace oak {

Result<std::vector<ChapterInfo>> listChapters(const std::string& path);
Result<std::vector<ChapterInfo>> listScenes(const std::string& path);
Result<std::string> readChapter(const std::string& path, const std::string& filename);
Result<std::string> readScene(const std::string& path, const std::string& filename);
Status writeChapter(const std::string& path, const std::string& filename,
                    const std::string& content);
Status writeScene(const std::string& path, const std::string& filename, const std::string& content);
Status setManuscriptOrder(Services& services, const std::string& path, const std::string& kind,
                          const std::vector<std::string>& names);
Result<std::vector<ManuscriptPart>> listParts(const std::string& path);
Status setParts(Services& services, const std::string& path,
                const std::vector<ManuscriptPart>& parts);
Result<std::string> promoteSceneToChapter(Services& services, const std::string& path,
                                          const std::string& filename);

// Reports each converted document and stops before the next once cancelled;
// a later switch continues where it stopped.
Result<ProjectMeta> setManuscriptFormat(Services& services, Progress& progress,
                                        const std::string& path, const std::string& format);

// The name a file made of the whole manuscript is offered under, before its
// extension: the project's name as a slug, "manuscript" for one without
// letters or digits.
std::string manuscriptFileStem(const std::string& projectName);

// Asks where the export goes: the path written, or "" when the writer
// cancels.
Result<std::string> exportManuscript(Services& services, const std::string& path,
                                     const std::string& format);

}  // namespace oak
