// Windows path rules that are pure text: separators, root prefixes and the
// resolution of "." and ".." components. Kept apart from the platform layer so
// both builds share (and test) them.
#pragma once
#include <cstddef>

#include "base/Text.h"

namespace selvane {

constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Appends "\" unless the text is empty or already ends with a separator.
void EnsureTrailingSeparator(UString &path);

// Length of the root prefix that full-path making and folder-tree creation
// never remove: "C:\" (or "C:" without separator), "\\server\share\",
// "\\?\UNC\server\share\", "\\?\X:\"-style super paths, "\\.\" device paths and a
// single leading separator. 0 for a relative path. A network path without its
// share ("\\server") has no complete root and gives 0.
size_t RootPrefixSize(const UString &path);

bool IsDriveRoot(const UString &path);          // "C:\" or "\\?\C:\"
bool IsNetworkShareRoot(const UString &path);   // "\\server\share[\]" or its "\\?\UNC\" form
bool IsSuperPath(const UString &path);          // starts with "\\?\"

// Resolves "." and ".." in `relative` (a path without root prefix). Fails when
// a ".." has nothing before it to remove.
bool ResolveDots(UString &relative);

// Whether `relative` holds a "." or ".." component.
bool HasDotComponents(const UString &relative);

// Full path of `path` given the current folder (which must end in a separator
// and have a drive, share or super root). On failure `result` is `path`.
bool MakeFullPathFrom(const UString &path, const UString &currentFolder, UString &result);

} // namespace selvane
