// Where the installer puts its files: a base folder chosen by "SoftChoosePath"
// and the sub-folder "SoftFilePath" below it.
#pragma once
#include <functional>

#include "base/Text.h"

namespace selvane {

// Gives a special folder's path by its shell identifier; empty on failure.
using SpecialFolderSource = std::function<UString(int folderId)>;

// The target folder, always ending with a backslash. "AppData" and
// "ProgramFiles" (exact, case-sensitive) take the special folder plus "\";
// anything else takes the folder of `modulePath`. A non-empty `filePath` is
// appended as written, followed by "\".
UString SelectTargetFolder(const UString &choosePath, const UString &filePath, const UString &modulePath,
                           const SpecialFolderSource &specialFolder);

} // namespace selvane
