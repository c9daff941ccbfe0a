#pragma once
// What a long operation (a format switch, a compile, an import) tells the
// page while it runs, and the page's way to stop it. The operation reports
// (done, total, label) as it goes and checks `cancelled()` between steps;
// whoever carries the call to the page reads the latest report.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/records.h"

namespace oak {

struct ProgressReport {
  std::int64_t done = 0;
  std::int64_t total = 0;  // 0 when not known
  std::string label;
};

void to_json(Json& j, const ProgressReport& v);

// The message of an operation that stopped because it was asked to.
inline constexpr const char* kCancelledMessage = "cancelled";

class Progress {
 public:
  // Called with each report, on the operation's thread.
  using Listener = std::function<void(const ProgressReport&)>;

  Progress() = default;
  explicit Progress(Listener listener) : listener_(std::move(listener)) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void report(std::int64_t done, std::int64_t total, std::string label);
  ProgressReport latest() const;

  // Safe from any thread; the operation sees it at its next check.
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }
  // Fails with kCancelledMessage once cancelled, so a step can stop with it.
  Status check() const;

 private:
  Listener listener_;
  mutable std::mutex mutex_;
  ProgressReport latest_;
  std::atomic<bool> cancelled_{false};
};

// The long operations a page watches, by the id the page gave each one.
class WatchedOperations {
 public:
  // Null when the id is already in use.
  std::shared_ptr<Progress> start(const std::string& id, Progress::Listener listener = {});
  void finish(const std::string& id);
  // False when no operation of that id runs (it may have just ended).
  bool cancel(const std::string& id);
  // Null when no operation of that id runs.
  std::shared_ptr<Progress> find(const std::string& id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Progress>> running_;
};

// Ids the page may give: short, and safe in a header, an address and a log.
bool isOperationId(std::string_view id);

}  // namespace oak
