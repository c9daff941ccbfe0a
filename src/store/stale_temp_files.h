#pragma once
// Temporary files of atomic writes that a killed program left behind.
#include "store/files.h"

namespace oak {

// Removes them from every folder of the book that the program writes into,
// once they are a minute old: no write takes that long. Only regular files
// named exactly as ours go; links are not followed, history not entered.
void removeStaleTempFiles(const fs::path& book);

}  // namespace oak
