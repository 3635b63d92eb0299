// Fails any single allocation above a limit while a guard is alive on the
// current thread, so tests of hostile input prove that no huge table is ever
// requested (a multi-gigabyte request would otherwise often just succeed).
#pragma once
#include <cstddef>

namespace selvane::test {

// Worker threads that the code under test starts are covered only with
// kAllThreads (one such guard at a time).
enum class LimitScope { kThisThread, kAllThreads };

class ScopedAllocationLimit {
public:
  explicit ScopedAllocationLimit(size_t maxBytes, LimitScope scope = LimitScope::kThisThread);
  ~ScopedAllocationLimit();
  ScopedAllocationLimit(const ScopedAllocationLimit &) = delete;
  ScopedAllocationLimit &operator=(const ScopedAllocationLimit &) = delete;
  // Whether an allocation was refused since the guard was made.
  bool Exceeded() const;

private:
  LimitScope scope_;
  size_t previous_;
};

} // namespace selvane::test
