// Whether a configured relative name stays inside the folder it is appended to.
#pragma once
#include "base/Text.h"

namespace selvane {

// True for a non-empty relative path without a root (no drive, no leading
// separator, no network or device form) and without ".." components.
bool StaysInsideFolder(const UString &relative);

} // namespace selvane
