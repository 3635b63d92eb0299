/*
 * Sets process-wide behaviour, such as the DLL search and the code page of the file functions, and
 * answers questions about the Windows platform, the command line and the program's own path.
 * HardenDllSearch affects only loads that come after it, so it has to run before other libraries
 * are loaded by name.
 */
#include "platform/Startup.h"

#include "platform/win32/SystemLibrary.h"

namespace selvane::platform {

// Nothing needs keeping here, because ProcessCommandLine can ask Windows for the line at any time.
void RememberArguments(int, char **) {}

// The version record size the checks pass in (that of OSVERSIONINFOW).
static bool QueryVersion(OSVERSIONINFOW &info) {
  info = OSVERSIONINFOW();
  info.dwOSVersionInfoSize = 276;
  return GetVersionExW(&info) != 0;
}

bool IsNtPlatform() {
  OSVERSIONINFOW info;
  return QueryVersion(info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// Restricts the search through SetDefaultDllDirectories where that works; otherwise it loads a
// fixed list of libraries from the system folder in advance.
void HardenDllSearch() {
  OSVERSIONINFOW info;
  // Version 6.0 goes straight to the preloading. A failed version query leaves this false, so the
  // function is still tried.
  const bool vista = QueryVersion(info) && info.dwMajorVersion == 6 && info.dwMinorVersion == 0;
  if (!vista) {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI *)(DWORD);
    // The function is looked up at run time because a Windows without it would refuse to start a
    // program that imports it.
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
      auto fn = reinterpret_cast<SetDefaultDllDirectoriesFn>(
          reinterpret_cast<void *>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
      if (fn && fn(0x0C00)) return;
    }
  }
  static const char16_t *const kPreloaded[] = {u"UXTHEME", u"USERENV", u"SETUPAPI", u"APPHELP", u"PROPSYS",
                                               u"DWMAPI",  u"CRYPTBASE", u"OLEACC", u"CLBCATQ"};
  // The handles are deliberately not freed: a library that stays loaded answers later requests for
  // the same name. One that is missing is simply passed over.
  for (const char16_t *name : kPreloaded) LoadSystemLibrary(UString(name) + u".dll");
}

void UseOemCodePageForFileApis() { SetFileApisToOEM(); }

UString ProcessCommandLine() { return UString(reinterpret_cast<const char16_t *>(GetCommandLineW())); }

bool GetOwnModulePath(UString &path) {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH + 1);
  // A cut path returns MAX_PATH + 1 and is refused, leaving the caller's path untouched.
  if (n == 0 || n > MAX_PATH) return false;
  path = UString(reinterpret_cast<const char16_t *>(buf), n);
  return true;
}

} // namespace selvane::platform
