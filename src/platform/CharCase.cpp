// Case-insensitive comparison over the platform's character upper-casing.
#include "platform/CharCase.h"

namespace selvane::platform {

bool EqualNoCase(const UString &a, const UString &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

} // namespace selvane::platform
