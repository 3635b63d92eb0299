// Starting programs, opening documents through the shell, and the process's
// own arguments. Programs started here are not tracked: their handles are
// closed at once unless the caller asks to wait.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Text.h"

namespace selvane::platform {

// Starts a command line (program and arguments in one text, split by the
// Windows rules). With `wait`, waits for the process up to `timeLimitMs`
// milliseconds, or without limit when the limit is 0 or less. True when a
// process was created.
bool StartProcess(const UString &commandLine, bool wait, int32_t timeLimitMs);

// Opens a file, folder or address with its associated program. Returns the
// shell's result: greater than 32 on success, 32 or less on failure.
intptr_t ShellOpen(const UString &target);

// The Windows folder (such as C:\windows); empty when the system has none.
UString GetWindowsFolder();

// The arguments the process was started with, the program name first, as
// UTF-16 text.
std::vector<UString> GetProcessArguments(int argc, char **argv);

} // namespace selvane::platform
