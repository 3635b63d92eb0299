// Adds the Split format's record to a format table.
#pragma once
#include "codecs/FormatTable.h"

namespace selvane::NArchive::NSplit {

void AddFormat(FormatTable &table);

} // namespace selvane::NArchive::NSplit
