/*
 * Loads system libraries by full path from the Windows system folder and looks up functions in
 * them, so the program's own folder is not searched for the named file. A failure at either step
 * comes back as null.
 */
#include "platform/win32/SystemLibrary.h"

#include "platform/win32/WideText.h"

namespace selvane::platform {

HMODULE LoadSystemLibrary(const UString &fileName) {
  wchar_t folder[262];
  const UINT n = GetSystemDirectoryW(folder, 262);
  // On success n excludes the terminator; for a buffer too small it is the size needed, which the
  // upper bound refuses. A nonzero n also makes path.back() valid.
  if (n == 0 || n > 260) return nullptr;
  UString path(reinterpret_cast<const char16_t *>(folder), n);
  if (path.back() != u'\\') path.push_back(u'\\');
  return LoadLibraryExW(WidePtr(path + fileName), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemLibraryFunction(const wchar_t *library, const char *name) {
  // Each binding loads once: the callers keep what this returns.
  const HMODULE module = LoadSystemLibrary(FromWide(library));
  return module ? GetProcAddress(module, name) : nullptr;
}

} // namespace selvane::platform
