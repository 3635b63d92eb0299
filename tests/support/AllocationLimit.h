// Fails any single allocation above a limit while a guard is alive on the
// current thread, so tests of hostile input prove that no huge table is ever
// requested (a multi-gigabyte request would otherwise often just succeed).
#pragma once
#include <cstddef>

namespace selvane::test {

class ScopedAllocationLimit {
public:
  explicit ScopedAllocationLimit(size_t maxBytes);
  ~ScopedAllocationLimit();
  ScopedAllocationLimit(const ScopedAllocationLimit &) = delete;
  ScopedAllocationLimit &operator=(const ScopedAllocationLimit &) = delete;
  // Whether an allocation was refused since the guard was made.
  bool Exceeded() const;

private:
  size_t previous_;
};

} // namespace selvane::test
