// Windows: the system's ANSI code page.
#include "platform/CodePages.h"

#include "platform/win32/WideText.h"

namespace selvane::platform {

UString FromAnsiText(const AString &text) {
  UString out;
  CodePageToUString(CP_ACP, text, out);
  return out;
}

} // namespace selvane::platform
