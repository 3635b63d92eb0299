// UString and the wide-character strings of the Windows API are the same
// UTF-16 code units; these views avoid copies at the boundary. Also the
// conversion from narrow text in a Windows code page.
#pragma once
#include <windows.h>

#include "base/Text.h"

namespace selvane::platform {

inline const wchar_t *WidePtr(const UString &s) { return reinterpret_cast<const wchar_t *>(s.c_str()); }
inline UString FromWide(const wchar_t *s) { return UString(reinterpret_cast<const char16_t *>(s)); }

// False when the system refuses the conversion; empty text converts to empty.
inline bool CodePageToUString(UINT codePage, const AString &text, UString &out) {
  out.clear();
  if (text.empty()) return true;
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t *>(&out[0]), n);
  return true;
}

} // namespace selvane::platform
