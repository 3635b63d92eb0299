// POSIX character upper-casing through the C library's wide-character table.
#include "platform/CharCase.h"

#include <cwctype>

namespace selvane::platform {

char16_t UpperChar(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const wint_t upper = std::towupper(static_cast<wint_t>(c));
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

} // namespace selvane::platform
