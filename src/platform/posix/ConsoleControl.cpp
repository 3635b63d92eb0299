// POSIX stand-ins: SIGINT and SIGTERM play the console control events; echo
// through the terminal attributes of standard input.
#include "platform/ConsoleControl.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace selvane::platform {

static ConsoleEventHandler g_handler = nullptr;
static tcflag_t g_savedLocalFlags = 0;

static void DispatchSignal(int signal) {
  // Both signals reach the handler as event 0. When it returns false, the default action is put
  // back before the signal is raised again, so the process ends as the signal would have ended it.
  if (g_handler && g_handler(0)) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

bool InstallConsoleEventHandler(ConsoleEventHandler handler) {
  g_handler = handler;
  return std::signal(SIGINT, DispatchSignal) != SIG_ERR && std::signal(SIGTERM, DispatchSignal) != SIG_ERR;
}

void RemoveConsoleEventHandler() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool DisableInputEcho(uint32_t &saved) {
  struct termios t;
  if (!isatty(0) || tcgetattr(0, &t) != 0) return false;
  // The full flag word stays in this global; `saved` only receives the marker 1, so
  // RestoreInputMode ignores its argument and may run only after this assignment.
  g_savedLocalFlags = t.c_lflag;
  saved = 1;
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  return tcsetattr(0, TCSANOW, &t) == 0;
}

void RestoreInputMode(uint32_t) {
  struct termios t;
  if (tcgetattr(0, &t) != 0) return;
  t.c_lflag = g_savedLocalFlags;
  tcsetattr(0, TCSANOW, &t);
}

bool StandardErrorIsTerminal() { return isatty(2) != 0; }

} // namespace selvane::platform
