// POSIX clock: the monotonic clock for ticks, nanosleep, localtime_r.
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace selvane::platform {

// The count is cut to 32 bits and wraps to zero after about 49.7 days; an unsigned difference of
// two counts stays right across one wrap.
uint32_t TickCount() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SleepMilliseconds(uint32_t milliseconds) {
  struct timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps just the
  // rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

LocalTime CurrentLocalTime() {
  const time_t now = time(nullptr);
  struct tm t{};
  localtime_r(&now, &t);
  return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

} // namespace selvane::platform
