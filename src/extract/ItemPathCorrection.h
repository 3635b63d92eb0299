// Turning an item path from an archive into path parts that are safe to
// join below the output folder: no part can climb out of it, name a drive, a
// network location, a device or an alternate stream, or end in the dots and
// spaces that Windows silently drops.
#pragma once
#include <vector>

#include "base/Text.h"

namespace selvane {

// Corrects one part: "." and ".." become empty; control characters and
// " * / : < > ? \ | become "_"; trailing dots and spaces become "_"; a
// reserved device name gets a leading "_".
UString CorrectPathPart(const UString &part);

// Whether a part names a Windows device (CON, PRN, AUX, NUL, COM1..9, LPT1..9,
// also with an extension or trailing spaces, and CONIN$ / CONOUT$).
bool IsReservedDeviceName(const UString &part);

// Corrects every part and drops the empty ones. A file keeps a last part
// ("_" when its own name corrected to nothing), so a file item always has at
// least one part.
std::vector<UString> CorrectItemPathParts(const std::vector<UString> &parts, bool isFolder);

} // namespace selvane
