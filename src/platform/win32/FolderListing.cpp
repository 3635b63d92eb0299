// Windows folder listing through FindFirstFileW: a reparse point (symbolic
// link, junction) is reported as a link so that it is never packed through.
#include "platform/FolderListing.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace selvane::platform {

bool ListFolder(const UString &folder, std::vector<FolderEntry> &entries) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(WidePtr(folder + u"\\*"), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  entries.clear();
  do {
    const UString name = FromWide(fd.cFileName);
    if (name == u"." || name == u"..") continue;
    FolderEntry e;
    e.name = name;
    e.attributes = fd.dwFileAttributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive);
    e.isSymbolicLink = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    e.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.isRegularFile = !e.isDirectory && !(fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
    e.modificationTime = (uint64_t{fd.ftLastWriteTime.dwHighDateTime} << 32) | fd.ftLastWriteTime.dwLowDateTime;
    e.size = e.isDirectory ? 0 : (uint64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow;
    entries.push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  const DWORD error = GetLastError();
  FindClose(h);
  return error == ERROR_NO_MORE_FILES;
}

} // namespace selvane::platform
