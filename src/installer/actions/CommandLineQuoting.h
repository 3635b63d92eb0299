// Quoting of the paths the installer puts into command lines it builds, so a
// path with spaces stays one word and the system never guesses where the
// program name ends.
#pragma once
#include "base/Text.h"

namespace selvane {

// The program part: the path between double quotes, taken literally by the
// system up to the closing quote.
UString QuoteProgram(const UString &path);

// One argument for the C runtime's splitting rules: quoted, with quotes and
// the backslashes in front of them (and at the end) escaped.
UString QuoteArgument(const UString &text);

} // namespace selvane
