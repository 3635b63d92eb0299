// Text in the system's ANSI code page (archive comments), converted to wide text.
#pragma once
#include "base/Text.h"

namespace selvane::platform {

// The ANSI code page on Windows; UTF-8 on POSIX. Never throws on bad bytes.
UString FromAnsiText(const AString &text);

} // namespace selvane::platform
