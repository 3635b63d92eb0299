// Windows clock: GetTickCount, Sleep and the local time of GetLocalTime.
#include "platform/Clock.h"

#include <windows.h>

namespace selvane::platform {

uint32_t TickCount() { return GetTickCount(); }

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

LocalTime CurrentLocalTime() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

} // namespace selvane::platform
