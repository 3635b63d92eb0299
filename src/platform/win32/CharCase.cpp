// Windows character upper-casing: CharUpperW on a single character.
#include "platform/CharCase.h"

#include <windows.h>

#include "platform/win32/SystemLibrary.h"

namespace selvane::platform {

char16_t UpperChar(char16_t c) {
  static const auto charUpper = SystemFunction<decltype(&CharUpperW)>(L"user32.dll", "CharUpperW");
  if (!charUpper) return c;
  // CharUpperW takes a single character in the low word of the pointer argument.
  return static_cast<char16_t>(reinterpret_cast<uintptr_t>(charUpper(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)))));
}

} // namespace selvane::platform
