// Adds the 7z format's record to a format table.
#pragma once
#include "codecs/FormatTable.h"

namespace selvane::NArchive::N7z {

void AddFormat(FormatTable &table);

} // namespace selvane::NArchive::N7z
