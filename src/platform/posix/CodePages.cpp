// POSIX: the nearest meaning of the ANSI code page is the UTF-8 locale.
#include "platform/CodePages.h"

namespace selvane::platform {

UString FromAnsiText(const AString &text) { return Utf8ToUtf16(text); }

} // namespace selvane::platform
