// Console control events through SetConsoleCtrlHandler; echo through the
// console input mode.
#include "platform/ConsoleControl.h"

#include <windows.h>

namespace selvane::platform {

// Routes console control events such as Ctrl+C to one process-wide handler, and switches input
// echo off and back on. Windows calls DispatchEvent on a separate thread, so the handler runs
// alongside the main program.
static ConsoleEventHandler g_handler = nullptr;

static BOOL WINAPI DispatchEvent(DWORD event) { return g_handler && g_handler(event) ? TRUE : FALSE; }

bool InstallConsoleEventHandler(ConsoleEventHandler handler) {
  // Stored before registration so that the first event already finds it.
  g_handler = handler;
  return SetConsoleCtrlHandler(DispatchEvent, TRUE) != 0;
}

void RemoveConsoleEventHandler() { SetConsoleCtrlHandler(DispatchEvent, FALSE); }

bool DisableInputEcho(uint32_t &saved) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode)) return false;
  // Holds the full original mode, which RestoreInputMode needs to put back.
  saved = mode;
  return SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
}

void RestoreInputMode(uint32_t saved) { SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), saved); }

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace selvane::platform
