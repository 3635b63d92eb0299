/*
 * Tests the condition before the clock, so it is checked at least once, even with a timeout of
 * zero.
 */
#include "Waiting.h"

#include <thread>

namespace selvane::test {

bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

} // namespace selvane::test
