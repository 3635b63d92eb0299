// What the program entry needs from the system before anything else runs:
// the platform check, the DLL search hardening, the command line and the
// path of the running executable.
#pragma once
#include "base/Text.h"

namespace selvane::platform {

// Keeps the arguments for the POSIX build, which has no process command line.
void RememberArguments(int argc, char **argv);

// True on the NT family (and always on POSIX).
bool IsNtPlatform();

// Restricts where DLLs are loaded from, so a planted library beside the
// executable (a download folder) is never picked up.
void HardenDllSearch();

// File functions take and give narrow names in the OEM code page.
void UseOemCodePageForFileApis();

// The process command line as the system holds it.
UString ProcessCommandLine();

// Path of the running executable file, as the loader reports it.
bool GetOwnModulePath(UString &path);

} // namespace selvane::platform
