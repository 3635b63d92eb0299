// Names from the configuration are joined to fixed folders (the target folder,
// a shortcut folder); this keeps such a name from leaving its folder.
#include "installer/actions/ContainedPath.h"

#include "base/WindowsPath.h"

namespace selvane {

bool StaysInsideFolder(const UString &relative) {
  if (relative.empty() || IsPathSeparator(relative[0]) || relative.find(u':') != UString::npos) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of(u"\\/", start);
    if (end == UString::npos) end = relative.size();
    // Windows drops trailing dots and spaces of a component, so "... " is a
    // parent reference too.
    const UString part = relative.substr(start, end - start);
    if (part.find(u"..") != UString::npos && part.find_first_not_of(u". ") == UString::npos) return false;
    start = end + 1;
  }
  return true;
}

} // namespace selvane
