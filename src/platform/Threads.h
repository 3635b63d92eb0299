// Threads and the locks and conditions they share, thin over the system's own
// primitives (critical sections and condition variables on Windows, pthreads
// elsewhere). The product does not link the C++ library's thread support,
// whose POSIX emulation on Windows costs more than the program's largest
// codec. None of these objects may be copied or moved: the system keeps
// pointers into them.
#pragma once
#include <cstdint>

namespace selvane::platform {

// Room for the system's lock or condition object, which the header does not
// name so that callers do not see the system headers; the implementations
// check that it fits.
struct alignas(8) NativeSyncStorage {
  unsigned char bytes[48];
};

// A lock that its owner may take again (a critical section): the console lock
// is taken again by a dialogue that runs inside a progress report.
class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex &) = delete;
  Mutex &operator=(const Mutex &) = delete;

  void Lock();
  void Unlock();

private:
  friend class ConditionVariable;
  NativeSyncStorage native_;
};

// Holds a mutex for the lifetime of the guard.
class LockGuard {
public:
  explicit LockGuard(Mutex &mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~LockGuard() { mutex_.Unlock(); }
  LockGuard(const LockGuard &) = delete;
  LockGuard &operator=(const LockGuard &) = delete;

private:
  Mutex &mutex_;
};

// Waiters sleep until notified; callers check their own condition in a loop
// around Wait, as a wake-up may come without a notification.
class ConditionVariable {
public:
  ConditionVariable();
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable &) = delete;
  ConditionVariable &operator=(const ConditionVariable &) = delete;

  // `mutex` is held exactly once by the caller; it is released while asleep
  // and held again on return.
  void Wait(Mutex &mutex);
  void NotifyAll();

private:
  NativeSyncStorage native_;
};

// One thread running `entry(argument)` with the system's default stack size.
// Destroying a started thread waits for it.
class Thread {
public:
  using Entry = void (*)(void *argument);

  Thread() = default;
  ~Thread() { Join(); }
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;

  // Starts the thread; 0 on success, else the system's error code (never 0).
  // Only a thread that is not running may be started.
  uint32_t Start(Entry entry, void *argument);
  bool Running() const { return running_; }
  // Waits until the thread has ended; nothing happens if it is not running.
  void Join();

private:
  friend struct ThreadStart;  // the system's start routine, which calls entry_
  Entry entry_ = nullptr;
  void *argument_ = nullptr;
  bool running_ = false;
  uintptr_t native_ = 0;  // the system's thread handle or identifier while running
};

} // namespace selvane::platform
