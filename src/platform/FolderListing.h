// The entries of one folder as the build tool packs them: names, kinds,
// attributes, modification times, sizes and (where the system has them) the
// Unix permission bits. Symbolic links are reported as such, never followed.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Text.h"
#include "platform/FileSystem.h"

namespace selvane::platform {

struct FolderEntry {
  UString name;
  bool isDirectory = false;
  bool isSymbolicLink = false;  // also other reparse points on Windows
  bool isRegularFile = false;   // false for devices, pipes and sockets
  uint32_t attributes = 0;      // Windows bits: read-only, hidden, directory
  uint32_t unixMode = 0;        // type and permission bits; 0 where the system has none
  FileTime modificationTime = 0;
  uint64_t size = 0;
};

// Lists `folder` without "." and "..", in no particular order. False (with
// LastError) when the folder cannot be read.
bool ListFolder(const UString &folder, std::vector<FolderEntry> &entries);

} // namespace selvane::platform
