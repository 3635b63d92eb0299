// Ctrl+C and Ctrl+Break: the first asks every console operation to stop the
// work in order (they answer E_ABORT), a second one ends the process at once.
#pragma once
#include <cstdint>

namespace selvane::NConsoleClose {

int32_t CtrlBreakCount();
inline bool TestBreakSignal() { return CtrlBreakCount() != 0; }

// The control-event routine: counts every event but log-off; true while
// fewer than two breaks arrived.
bool ConsoleBreakHandler(uint32_t event);

// Keeps the routine registered for its lifetime. Raises the narrow text
// "SetConsoleCtrlHandler fails" when it cannot be registered.
class CCtrlHandlerSetter {
public:
  CCtrlHandlerSetter();
  ~CCtrlHandlerSetter();
  CCtrlHandlerSetter(const CCtrlHandlerSetter &) = delete;
  CCtrlHandlerSetter &operator=(const CCtrlHandlerSetter &) = delete;
};

} // namespace selvane::NConsoleClose
