// Windows character upper-casing: CharUpperW on a single character.
#include "platform/CharCase.h"

#include <windows.h>

namespace selvane::platform {

char16_t UpperChar(char16_t c) {
  // CharUpperW takes a single character in the low word of the pointer argument.
  return static_cast<char16_t>(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)))));
}

} // namespace selvane::platform
