// The global allocation functions of the test programs, with a per-thread
// cap that is off unless a ScopedAllocationLimit is alive.
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace selvane::test {

namespace {
thread_local size_t tLimit = 0; // 0: no limit
thread_local bool tExceeded = false;
std::atomic<size_t> gLimit{0};  // for every thread without a limit of its own
std::atomic<bool> gExceeded{false};
} // namespace

ScopedAllocationLimit::ScopedAllocationLimit(size_t maxBytes, LimitScope scope)
    : scope_(scope), previous_(scope == LimitScope::kAllThreads ? gLimit.load() : tLimit) {
  if (scope_ == LimitScope::kAllThreads) {
    gExceeded = false;
    gLimit = maxBytes;
  } else {
    tLimit = maxBytes;
    tExceeded = false;
  }
}

ScopedAllocationLimit::~ScopedAllocationLimit() {
  if (scope_ == LimitScope::kAllThreads)
    gLimit = previous_;
  else
    tLimit = previous_;
}

bool ScopedAllocationLimit::Exceeded() const { return scope_ == LimitScope::kAllThreads ? gExceeded.load() : tExceeded; }

} // namespace selvane::test

void *operator new(size_t size) {
  using namespace selvane::test;
  if (tLimit != 0 && size > tLimit) {
    tExceeded = true;
    throw std::bad_alloc();
  }
  const size_t shared = tLimit == 0 ? gLimit.load(std::memory_order_relaxed) : 0;
  if (shared != 0 && size > shared) {
    gExceeded = true;
    throw std::bad_alloc();
  }
  if (void *p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void *operator new[](size_t size) { return operator new(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

// The no-throw forms must come from the same family, or a replaced delete
// would free what the runtime's own no-throw new allocated.
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return operator new(size, std::nothrow); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
