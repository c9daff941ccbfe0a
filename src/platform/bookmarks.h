#pragma once
// The system's folder bookmarks, picked by each program's main.
#include <memory>

#include "store/folder_grants.h"

namespace oak {

std::shared_ptr<BookmarkPlatform> makeSystemBookmarks();

}  // namespace oak
