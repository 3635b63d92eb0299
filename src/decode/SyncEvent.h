// An event in the Windows sense on standard primitives: a signalled flag that
// waiters block on; an auto-reset event lets one waiter through and clears.
#pragma once
#include <condition_variable>
#include <mutex>

namespace selvane {

class SyncEvent {
public:
  explicit SyncEvent(bool manualReset) : manualReset_(manualReset) {}

  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
  }
  // Blocks without a time limit until signalled.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    if (!manualReset_) signalled_ = false;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
  const bool manualReset_;
};

} // namespace selvane
