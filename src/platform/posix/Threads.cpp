// Threads, locks and conditions over pthreads.
#include "platform/Threads.h"

#include <pthread.h>

#include <cstring>

namespace selvane::platform {

// Builds mutexes, conditions and joinable threads in place inside raw storage members, reached
// through casts; the assertions stop the build where a pthread type would not fit. Start keeps the
// entry and argument in the Thread object and gives its address to the new thread, so the object
// must stay in place until that thread has read them. Join waits for the end and clears running_,
// after which Start may be used again.
static_assert(sizeof(pthread_mutex_t) <= sizeof(NativeSyncStorage) &&
              alignof(pthread_mutex_t) <= alignof(NativeSyncStorage));
static_assert(sizeof(pthread_cond_t) <= sizeof(NativeSyncStorage) &&
              alignof(pthread_cond_t) <= alignof(NativeSyncStorage));
static_assert(sizeof(pthread_t) <= sizeof(uintptr_t));

static pthread_mutex_t *NativeMutex(NativeSyncStorage &native) {
  return reinterpret_cast<pthread_mutex_t *>(native.bytes);
}

static pthread_cond_t *NativeCondition(NativeSyncStorage &native) {
  return reinterpret_cast<pthread_cond_t *>(native.bytes);
}

Mutex::Mutex() {
  // Re-entrant like a Windows critical section.
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(NativeMutex(native_), &attributes);
  pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { pthread_mutex_destroy(NativeMutex(native_)); }
void Mutex::Lock() { pthread_mutex_lock(NativeMutex(native_)); }
void Mutex::Unlock() { pthread_mutex_unlock(NativeMutex(native_)); }

ConditionVariable::ConditionVariable() { pthread_cond_init(NativeCondition(native_), nullptr); }
ConditionVariable::~ConditionVariable() { pthread_cond_destroy(NativeCondition(native_)); }

// The caller must hold the mutex exactly once: waiting releases a single level of the recursive
// lock. Wake-ups can be spurious, so the awaited state has to be tested again.
void ConditionVariable::Wait(Mutex &mutex) {
  pthread_cond_wait(NativeCondition(native_), NativeMutex(mutex.native_));
}

void ConditionVariable::NotifyAll() { pthread_cond_broadcast(NativeCondition(native_)); }

struct ThreadStart {
  static void *Run(void *self) {
    const Thread *thread = static_cast<const Thread *>(self);
    thread->entry_(thread->argument_);
    return nullptr;
  }
};

uint32_t Thread::Start(Entry entry, void *argument) {
  // Both fields are set before pthread_create because the new thread may read them at once.
  entry_ = entry;
  argument_ = argument;
  pthread_t id;
  const int error = pthread_create(&id, nullptr, &ThreadStart::Run, this);
  if (error != 0) return static_cast<uint32_t>(error);
  std::memcpy(&native_, &id, sizeof id);
  running_ = true;
  return 0;
}

void Thread::Join() {
  // Joining a thread twice is undefined, so one never started or already joined is skipped.
  if (!running_) return;
  pthread_t id;
  std::memcpy(&id, &native_, sizeof id);
  pthread_join(id, nullptr);
  running_ = false;
}

} // namespace selvane::platform
