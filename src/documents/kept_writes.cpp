#include "documents/kept_writes.h"

#include <glib.h>

#include <algorithm>

namespace oak {

namespace {

// A few open documents at most: a writer edits one at a time, and each kept
// text costs its size in memory.
constexpr std::size_t kKeptDocuments = 4;

// Random, so that no stamp issued before a restart is ever issued again.
std::string newStamp() {
  gchar* token = g_uuid_string_random();
  std::string stamp = token;
  g_free(token);
  return stamp;
}

}  // namespace

KeptWrites::Key KeptWrites::keyOf(const BookPath& file) {
  return {&bookLocks(file.root), file.rel};
}

const std::string* KeptWrites::Held::find(const BookPath& file, std::string_view stamp) const {
  const Key key = keyOf(file);
  auto kept = std::ranges::find(store_.kept_, key, &Kept::key);
  if (kept == store_.kept_.end() || kept->stamp != stamp) return nullptr;
  if (identityOf(file) != kept->identity) return nullptr;
  return &kept->bytes;
}

Result<std::string> KeptWrites::Held::write(const BookPath& file, std::string bytes) {
  if (auto written = writeBookFile(file, bytes); !written) return fail(written.error());
  std::string stamp = newStamp();
  std::vector<Kept>& kept = store_.kept_;
  const Key key = keyOf(file);
  std::erase_if(kept, [&](const Kept& each) { return each.key == key; });
  // Taken after the rename, under the documents lock: no other write of the
  // program lands in between, and one from outside changes the identity later.
  if (auto identity = identityOf(file)) {
    if (kept.size() == kKeptDocuments) kept.erase(kept.begin());
    kept.push_back({key, stamp, std::move(bytes), *identity});
  }
  return stamp;
}

KeptWrites& keptWrites() {
  static KeptWrites store;
  return store;
}

}  // namespace oak
