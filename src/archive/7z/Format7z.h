// The 7z format's row of the format table.
#pragma once
#include "codecs/FormatTable.h"

namespace selvane::NArchive::N7z {

// Adds the 7z record (handler: CHandler) to `table`.
void AddFormat7z(FormatTable &table);

} // namespace selvane::NArchive::N7z
