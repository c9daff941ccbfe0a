#include "platform/bookmarks.h"

// Linux has no security-scoped bookmarks: folders stay reachable as far as
// their modes allow, so there is nothing to record or restore.

namespace oak {

namespace {

class NoBookmarks final : public BookmarkPlatform {
 public:
  std::optional<std::string> createBookmark(const std::string&) override { return std::nullopt; }
  std::optional<Opened> openBookmark(const std::string&) override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<BookmarkPlatform> makeSystemBookmarks() { return std::make_shared<NoBookmarks>(); }

}  // namespace oak
