#pragma once
// Every connection on its own thread, however many there are: a call that
// waits for minutes (a device sign-in, a push) never holds up the others,
// which a fixed pool would once all its threads were waiting.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace oak::devserver {

class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> task) override;
  // Waits for the connections still open.
  void shutdown() override;

 private:
  void finished();

  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
};

}  // namespace oak::devserver
