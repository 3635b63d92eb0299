// Functions of the system libraries that only some runs need (shell32,
// ole32, user32), bound on first use instead of imported. An import loads the
// library, and all it imports in turn, at every start: under Wine that costs
// each run about 50 ms, for installer actions that most configurations never
// ask for.
#pragma once
#include <windows.h>

#include "base/Text.h"

namespace selvane::platform {

// Loads `fileName` ("shell32.dll") by its full path in the system folder; the
// libraries it needs come from that folder too. Null when either fails.
HMODULE LoadSystemLibrary(const UString &fileName);

// The address of `name` in the system library `library` ("shell32.dll"),
// loaded as above so that no folder beside the program can supply it; null
// when either is missing.
FARPROC SystemLibraryFunction(const wchar_t *library, const char *name);

// The same with the function's type:
// SystemFunction<decltype(&ShellExecuteW)>(L"shell32.dll", "ShellExecuteW").
template <typename Function>
Function SystemFunction(const wchar_t *library, const char *name) {
  return reinterpret_cast<Function>(reinterpret_cast<void *>(SystemLibraryFunction(library, name)));
}

} // namespace selvane::platform
