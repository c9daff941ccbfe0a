/*
 * Carries reports from a running operation to its watchers, and a cancel request the other way.
 * Each id in use maps to one shared Progress, so whoever has obtained it can go on using it after
 * finish() removes the entry.
 */
#include "core/progress.h"

namespace oak {

void to_json(Json& j, const ProgressReport& v) {
  j = Json{{"done", v.done}, {"total", v.total}, {"label", v.label}};
}

void Progress::report(std::int64_t done, std::int64_t total, std::string label) {
  ProgressReport report{done, total, std::move(label)};
  {
    std::lock_guard lock(mutex_);
    latest_ = report;
  }
  // Called after the lock is released, so a listener may call latest() without blocking on the
  // same mutex.
  if (listener_) listener_(report);
}

ProgressReport Progress::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

Status Progress::check() const {
  if (cancelled()) return fail(kCancelledMessage);
  return {};
}

std::shared_ptr<Progress> WatchedOperations::start(const std::string& id,
                                                   Progress::Listener listener) {
  std::lock_guard lock(mutex_);
  // try_emplace leaves an existing entry untouched, so a repeated id cannot replace the Progress
  // of a running operation.
  auto [entry, fresh] = running_.try_emplace(id);
  if (!fresh) return nullptr;
  entry->second = std::make_shared<Progress>(std::move(listener));
  return entry->second;
}

void WatchedOperations::finish(const std::string& id) {
  std::lock_guard lock(mutex_);
  running_.erase(id);
}

bool WatchedOperations::cancel(const std::string& id) {
  // find() has released the mutex by now; the shared pointer keeps the Progress alive even if
  // finish() runs in between.
  std::shared_ptr<Progress> progress = find(id);
  if (!progress) return false;
  progress->cancel();
  return true;
}

std::shared_ptr<Progress> WatchedOperations::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = running_.find(id);
  return it == running_.end() ? nullptr : it->second;
}

bool isOperationId(std::string_view id) {
  constexpr std::size_t kLongest = 64;
  if (id.empty() || id.size() > kLongest) return false;
  for (char c : id) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace oak
