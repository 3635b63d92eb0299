// Time as the installer needs it: a millisecond tick for seeding, pauses, and
// the local wall-clock time for log lines.
#pragma once
#include <cstdint>

namespace selvane::platform {

// Milliseconds since some fixed start; wraps around.
uint32_t TickCount();
void SleepMilliseconds(uint32_t milliseconds);

struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;
};
LocalTime CurrentLocalTime();

} // namespace selvane::platform
