// A file name not yet present in a folder, derived from a wanted name, for
// writing an item beside an existing file of the same name.
#pragma once
#include "base/Text.h"

namespace selvane {

// From "folder\name.ext" makes "folder\name (2).ext", "(3)", ... whichever
// does not exist yet. False for a path without a separator or when every
// candidate exists.
bool MakeUniqueFileName(const UString &path, UString &unique);

} // namespace selvane
