// Threads, critical sections and condition variables of Windows.
#include "platform/Threads.h"

#include <windows.h>

namespace selvane::platform {

// The Windows objects live in the raw bytes of NativeSyncStorage, so the build must stop if either
// outgrows its size or alignment; the casts below rely on this.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(NativeSyncStorage) &&
              alignof(CRITICAL_SECTION) <= alignof(NativeSyncStorage));
static_assert(sizeof(CONDITION_VARIABLE) <= sizeof(NativeSyncStorage) &&
              alignof(CONDITION_VARIABLE) <= alignof(NativeSyncStorage));

static CRITICAL_SECTION *Section(NativeSyncStorage &native) {
  return reinterpret_cast<CRITICAL_SECTION *>(native.bytes);
}

static CONDITION_VARIABLE *Condition(NativeSyncStorage &native) {
  return reinterpret_cast<CONDITION_VARIABLE *>(native.bytes);
}

Mutex::Mutex() { InitializeCriticalSection(Section(native_)); }
Mutex::~Mutex() { DeleteCriticalSection(Section(native_)); }
// A critical section may be entered again by the thread that holds it, and each Lock then needs
// its own Unlock.
void Mutex::Lock() { EnterCriticalSection(Section(native_)); }
void Mutex::Unlock() { LeaveCriticalSection(Section(native_)); }

ConditionVariable::ConditionVariable() { InitializeConditionVariable(Condition(native_)); }
ConditionVariable::~ConditionVariable() = default;  // Windows keeps nothing to free

// The caller must hold the mutex exactly once: the wait releases one level while it sleeps and
// takes it back before returning. Wake-ups can come without a notification, so callers must test
// their condition in a loop.
void ConditionVariable::Wait(Mutex &mutex) {
  SleepConditionVariableCS(Condition(native_), Section(mutex.native_), INFINITE);
}

void ConditionVariable::NotifyAll() { WakeAllConditionVariable(Condition(native_)); }

// Adapts the entry and argument stored in a Thread to the signature CreateThread calls.
struct ThreadStart {
  static DWORD WINAPI Run(void *self) {
    const Thread *thread = static_cast<const Thread *>(self);
    thread->entry_(thread->argument_);
    return 0;
  }
};

uint32_t Thread::Start(Entry entry, void *argument) {
  // Both fields are set before CreateThread because the new thread may read them at once. It reads
  // them through this, so the object must stay in place until then.
  entry_ = entry;
  argument_ = argument;
  const HANDLE handle = CreateThread(nullptr, 0, &ThreadStart::Run, this, 0, nullptr);
  if (!handle) {
    const DWORD error = GetLastError();
    // The result 0 means started, so a failure that left no error code is reported as 1.
    return error != 0 ? error : 1;
  }
  native_ = reinterpret_cast<uintptr_t>(handle);
  running_ = true;
  return 0;
}

void Thread::Join() {
  // Makes Join harmless on a thread that did not start or was already joined. running_ stays true
  // after the entry returns, until Join closes the handle.
  if (!running_) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(native_);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  running_ = false;
}

} // namespace selvane::platform
