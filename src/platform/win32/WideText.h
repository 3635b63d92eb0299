// UString and the wide-character strings of the Windows API are the same
// UTF-16 code units; these views avoid copies at the boundary.
#pragma once
#include "base/Text.h"

namespace selvane::platform {

inline const wchar_t *WidePtr(const UString &s) { return reinterpret_cast<const wchar_t *>(s.c_str()); }
inline UString FromWide(const wchar_t *s) { return UString(reinterpret_cast<const char16_t *>(s)); }

} // namespace selvane::platform
