// Break counting.
#include "console/BreakHandler.h"

#include <atomic>

#include "platform/ConsoleControl.h"

namespace selvane::NConsoleClose {

// Lock-free, so the signal path may touch it.
static std::atomic<int32_t> g_ctrlBreakCount{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "the break counter is touched from a signal handler");

int32_t CtrlBreakCount() { return g_ctrlBreakCount.load(); }

bool ConsoleBreakHandler(uint32_t event) {
  if (event == platform::kConsoleLogoffEvent) return true;
  // The atomic increment gives concurrent events distinct counts: the first gets 1 and returns
  // true, the second gets 2 and returns false.
  return ++g_ctrlBreakCount < 2;
}

CCtrlHandlerSetter::CCtrlHandlerSetter() {
  // Throwing from the constructor means the destructor never runs, so a failed registration is not
  // followed by a removal.
  if (!platform::InstallConsoleEventHandler(ConsoleBreakHandler)) throw "SetConsoleCtrlHandler fails";
}

CCtrlHandlerSetter::~CCtrlHandlerSetter() { platform::RemoveConsoleEventHandler(); }

} // namespace selvane::NConsoleClose
