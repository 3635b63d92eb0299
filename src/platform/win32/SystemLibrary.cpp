#include "platform/win32/SystemLibrary.h"

#include <cwchar>

namespace selvane::platform {

FARPROC SystemLibraryFunction(const wchar_t *library, const char *name) {
  wchar_t path[MAX_PATH + 1];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH + 1);
  const size_t length = std::wcslen(library);
  if (n == 0 || n + 1 + length > MAX_PATH) return nullptr;
  wchar_t *end = path + n;
  if (end[-1] != L'\\') *end++ = L'\\';
  std::wmemcpy(end, library, length + 1);
  // Each binding loads once: the callers keep what this returns.
  const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return module ? GetProcAddress(module, name) : nullptr;
}

} // namespace selvane::platform
