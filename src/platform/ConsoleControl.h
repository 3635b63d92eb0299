// The console's control events (Ctrl+C, Ctrl+Break, closing) and the echo of
// typed input.
#pragma once
#include <cstdint>

namespace selvane::platform {

// Called on a system thread (or in a signal handler on POSIX) for every
// control event; true keeps the process running, false lets the system's
// default handling end it. Must only touch lock-free state.
using ConsoleEventHandler = bool (*)(uint32_t event);

// The log-off event, which the handler lets pass.
constexpr uint32_t kConsoleLogoffEvent = 5;

bool InstallConsoleEventHandler(ConsoleEventHandler handler);
void RemoveConsoleEventHandler();

// Switches off the echo of standard input when it is a console; false (and
// nothing changed) otherwise. `saved` receives the mode to restore.
bool DisableInputEcho(uint32_t &saved);
void RestoreInputMode(uint32_t saved);

// Whether standard error is a terminal (a console on Windows), where progress
// lines that rewrite themselves make sense.
bool StandardErrorIsTerminal();

} // namespace selvane::platform
