// POSIX folder listing: readdir and lstat, so links are seen, not followed. A
// name starting with a dot is the nearest POSIX meaning of a hidden file.
#include "platform/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/NativePath.h"

namespace selvane::platform {
namespace {

FileTime ToFileTime(const struct timespec &ts) {
  constexpr int64_t kEpochDelta = 11644473600LL;  // seconds from 1601 to 1970
  return static_cast<FileTime>((static_cast<int64_t>(ts.tv_sec) + kEpochDelta) * 10000000LL + ts.tv_nsec / 100);
}

bool Fail(int error) {
  // Only a missing folder and a non-folder in the path keep their own codes; any other error is
  // reported as access denied.
  SetLastError(error == ENOENT ? kErrorFileNotFound : error == ENOTDIR ? kErrorPathNotFound : kErrorAccessDenied);
  return false;
}

} // namespace

bool ListFolder(const UString &folder, std::vector<FolderEntry> &entries) {
  const std::string base = NativePath(folder);
  DIR *dir = opendir(base.c_str());
  if (!dir) return Fail(errno);
  // The list is cleared only once the folder is open, so a failed opendir leaves the caller's
  // entries untouched.
  entries.clear();
  while (const struct dirent *d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    struct stat st;
    if (lstat((base + "/" + d->d_name).c_str(), &st) != 0) {
      // closedir may change errno, so it is saved first. One entry that cannot be examined ends
      // the whole listing, with the entries before it still in the list.
      const int error = errno;
      closedir(dir);
      return Fail(error);
    }
    FolderEntry e;
    e.name = Utf8ToUtf16(d->d_name);
    e.isDirectory = S_ISDIR(st.st_mode);
    e.isSymbolicLink = S_ISLNK(st.st_mode);
    e.isRegularFile = S_ISREG(st.st_mode);
    e.attributes = e.isDirectory ? kAttrDirectory : 0;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) e.attributes |= kAttrReadOnly;
    if (d->d_name[0] == '.') e.attributes |= kAttrHidden;
    // The low 16 bits hold the file type and the permissions: a regular file with mode 0644 gives
    // octal 100644, which is 0x81A4.
    e.unixMode = static_cast<uint32_t>(st.st_mode) & 0xFFFF;
    e.modificationTime = ToFileTime(st.st_mtim);
    // Folders, links and devices report size 0.
    e.size = e.isRegularFile ? static_cast<uint64_t>(st.st_size) : 0;
    entries.push_back(std::move(e));
  }
  closedir(dir);
  return true;
}

} // namespace selvane::platform
