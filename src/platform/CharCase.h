// Upper-casing of single UTF-16 characters as the system does it, for the
// case-insensitive name comparisons of paths and filter words.
#pragma once
#include "base/Text.h"

namespace selvane::platform {

char16_t UpperChar(char16_t c);

// Equal when every pair of characters is equal or upper-cases to the same one.
bool EqualNoCase(const UString &a, const UString &b);

} // namespace selvane::platform
