// Windows: the system's ANSI code page.
#include "platform/CodePages.h"

#include <windows.h>

namespace selvane::platform {

UString FromAnsiText(const AString &text) {
  if (text.empty()) return UString();
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return UString();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return UString(reinterpret_cast<const char16_t *>(out.data()), out.size());
}

} // namespace selvane::platform
