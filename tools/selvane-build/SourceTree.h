// The folder that --from packs, walked once: every file and folder below it
// with the name it gets in the archive ("/"-separated, relative), its times,
// attributes and size. Symbolic links are refused: the self-extractor does
// not make them, and following one could pack files from outside the folder.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/Text.h"

namespace selvane::build {

// A problem with the input the user should fix; the message says what.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SourceEntry {
  UString archiveName;  // relative, "/"-separated
  UString path;         // where to read it
  bool isDirectory = false;
  uint64_t size = 0;
  uint64_t modificationTime = 0;  // Windows file time
  uint32_t attributes = 0;        // as stored: Windows bits, and the Unix mode in the high half with 0x8000
};

// Throws PackError for a link, a special file, or a folder that cannot be
// read. Entries come in no particular order.
std::vector<SourceEntry> ScanSourceTree(const UString &root);

} // namespace selvane::build
