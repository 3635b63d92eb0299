// How an "ExtractAfterRun" item becomes a program start: where its program
// is looked for, and where the program's name ends and its arguments begin.
#pragma once
#include <functional>
#include <optional>

#include "base/Text.h"

namespace selvane {

// A drive-rooted ("C:\") or network ("\\server\share") path. Only these name
// a program outside the target folder: a relative name whose first folder
// happens to exist in the current folder still means the installed copy.
bool IsFullProgramPath(const UString &path);

// The item as a path: unchanged when it is a full path (a leading double
// quote aside), else inside `targetFolder` (which ends with a backslash).
UString ResolveAfterRunItem(const UString &item, const UString &targetFolder);

struct ProgramCall {
  UString program;    // the full path of an existing file
  UString arguments;  // the rest of the item as written; may be empty
};

// Reads the item as the system reads an unquoted command line: the program
// is the shortest space-separated prefix that names an existing file (or
// does once ".exe" is added to a name without extension, which the program
// path then ends with), the rest are its arguments, unchanged. A quoted
// item's program is the quoted text. None when no prefix names a file.
std::optional<ProgramCall> FindAfterRunProgram(const UString &item, const UString &targetFolder,
                                               const std::function<bool(const UString &)> &isFile);

} // namespace selvane
