#pragma once
// The Compile operation: the book's chapters, read once in manuscript
// order, through one format's writer into a temporary file beside the
// target, renamed into place only when everything was written.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "compile/compile_settings.h"
#include "compile/format_writer.h"
#include "core/progress.h"
#include "core/services.h"

namespace oak::compile {

struct CompileOutcome {
  std::string path;     // the file written
  std::string message;  // what the writer is told, a font fallback among it
};
void to_json(Json& j, const CompileOutcome& v);

using WriterMaker = std::function<std::unique_ptr<FormatWriter>(const std::string& format)>;

// Compiles to `target` without asking; any file there is replaced only on
// success. Reports each chapter and stops between chapters once cancelled.
Result<CompileOutcome> compileBookTo(Progress& progress, const std::string& path,
                                     const CompileSettings& settings, const fs::path& target,
                                     const WriterMaker& maker = makeWriter);

// Asks where the file goes first: null when the writer cancels the dialog.
Result<std::optional<CompileOutcome>> compileBook(Services& services, Progress& progress,
                                                  const std::string& path,
                                                  const CompileSettings& settings);

}  // namespace oak::compile
