// An event in the Windows sense on a lock and a condition: a signalled flag
// that waiters block on; an auto-reset event lets one waiter through and clears.
#pragma once
#include "platform/Threads.h"

namespace selvane {

class SyncEvent {
public:
  explicit SyncEvent(bool manualReset) : manualReset_(manualReset) {}

  void Set() {
    {
      platform::LockGuard lock(mutex_);
      signalled_ = true;
    }
    changed_.NotifyAll();
  }
  void Reset() {
    platform::LockGuard lock(mutex_);
    signalled_ = false;
  }
  // Blocks without a time limit until signalled.
  void Wait() {
    platform::LockGuard lock(mutex_);
    while (!signalled_) changed_.Wait(mutex_);
    if (!manualReset_) signalled_ = false;
  }

private:
  platform::Mutex mutex_;
  platform::ConditionVariable changed_;
  bool signalled_ = false;
  const bool manualReset_;
};

} // namespace selvane
