// A linear congruential generator (multiplier 214013, increment 2531011)
// shared by the process; the names it picks need variety, not secrecy.
#include "installer/actions/RandomInRange.h"

#include <atomic>
#include <utility>

#include "platform/Clock.h"

namespace selvane {

int32_t RandomInRange(int32_t low, int32_t high) {
  static std::atomic<uint32_t> state{platform::TickCount()};
  if (low > high) std::swap(low, high);
  uint32_t current = state.load(), next;
  do {
    next = current * 214013u + 2531011u;
  } while (!state.compare_exchange_weak(current, next));
  // state XOR (state >> 15 with the sign copied): both sides share the sign
  // bit, so the result is never negative.
  const uint32_t v = next ^ static_cast<uint32_t>(static_cast<int32_t>(next) >> 15);
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  return static_cast<int32_t>(low + static_cast<int64_t>(v % span));
}

} // namespace selvane
