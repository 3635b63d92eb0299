// Unique file names beside an existing file.
#include "extract/UniqueFileName.h"

#include <string>

#include "base/WindowsPath.h"
#include "platform/FileSystem.h"

namespace selvane {

// Enough for any realistic number of same-named items; bounds the search.
constexpr unsigned kMaxCandidates = 10000;

bool MakeUniqueFileName(const UString &path, UString &unique) {
  size_t slash = path.size();
  while (slash > 0 && !IsPathSeparator(path[slash - 1])) --slash;
  if (slash == 0) return false;
  const UString folder = path.substr(0, slash);
  const UString name = path.substr(slash);
  const size_t dot = name.rfind(u'.');
  // A dot at the start is not an extension: ".profile" becomes ".profile (2)". With several dots
  // the last one splits, so "a.tar.gz" becomes "a.tar (2).gz".
  const bool hasExtension = dot != UString::npos && dot > 0;
  const UString stem = hasExtension ? name.substr(0, dot) : name;
  const UString extension = hasExtension ? name.substr(dot) : UString();
  // The numbers 2 to 9999 are tried in order, so the lowest free one wins.
  for (unsigned n = 2; n < kMaxCandidates; ++n) {
    const std::string number = std::to_string(n);
    UString candidate = folder + stem + u" (" + UString(number.begin(), number.end()) + u")" + extension;
    platform::PathInfo info;
    // An existing folder of that name rules a candidate out as well. `unique` is left unchanged
    // when the function fails.
    if (!platform::FindFileInfo(candidate, info)) {
      unique = std::move(candidate);
      return true;
    }
  }
  return false;
}

} // namespace selvane
