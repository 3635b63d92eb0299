// Polling for effects that other processes bring about in their own time.
#pragma once
#include <chrono>
#include <functional>

namespace selvane::test {

// Checks `done` every 50 ms until it holds (true) or `timeout` passed (false).
bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

} // namespace selvane::test
