#include "devserver/thread_per_connection.h"

#include <system_error>
#include <thread>
#include <utility>

namespace oak::devserver {

void ThreadPerConnection::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  try {
    std::thread([this, task]() {
      task();
      finished();
    }).detach();
  } catch (const std::system_error&) {
    // Out of threads: serve this connection on the accepting thread rather
    // than drop it.
    task();
    finished();
  }
}

void ThreadPerConnection::finished() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

void ThreadPerConnection::shutdown() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace oak::devserver
