// Windows-style UTF-16 paths as POSIX wants them: UTF-8 with "/" separators.
#pragma once
#include <string>

#include "base/Text.h"

namespace selvane::platform {

inline std::string NativePath(const UString &path) {
  std::string s = Utf16ToUtf8(path);
  for (char &c : s)
    if (c == '\\') c = '/';
  return s;
}

} // namespace selvane::platform
