// Cutting a configured list into its items.
#pragma once
#include <vector>

#include "base/Text.h"

namespace selvane {

// Pieces between separators, untrimmed. A leading separator and two adjacent
// ones give empty pieces; a trailing separator adds none; an empty text gives
// no piece.
std::vector<UString> SplitText(const UString &text, const UString &separator);

} // namespace selvane
