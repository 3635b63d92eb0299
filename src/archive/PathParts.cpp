// Path splitting.
#include "archive/PathParts.h"

#include "base/WindowsPath.h"

namespace selvane {

// Cuts paths in a single scan, forwards to gather every part or backwards to find just the last
// name.
std::vector<UString> SplitPathParts(const UString &path) {
  if (path.empty()) return {};
  std::vector<UString> parts(1);
  for (char16_t c : path) {
    if (IsPathSeparator(c))
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

FolderAndName SplitFolderAndName(const UString &path) {
  // For "a\b.7z" the scan stops at 2, giving "a\" and "b.7z".
  size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return {path.substr(0, i), path.substr(i)};
}

} // namespace selvane
