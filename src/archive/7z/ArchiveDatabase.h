// Everything read from a 7z header: the main folder tables, one FileItem per
// file with its optional properties and name, the archive comment, the links
// between files and folders, and the flags that tell how well reading went.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/7z/FolderTable.h"
#include "base/Text.h"

namespace selvane::NArchive::N7z {

struct FileItem {
  uint64_t size = 0; // 0 for files without a data stream
  uint32_t crc = 0;
  bool crcDefined = false;
  bool hasStream = false;
  bool isDir = false;
};

class ArchiveDatabase : public FolderTable {
public:
  std::vector<FileItem> files;

  // One entry per file, or empty when the header has no such property.
  std::vector<std::optional<uint64_t>> cTimes;
  std::vector<std::optional<uint64_t>> aTimes;
  std::vector<std::optional<uint64_t>> mTimes;
  std::vector<std::optional<uint64_t>> startPositions;
  std::vector<std::optional<uint32_t>> attributes;
  // Present only when at least one file is an anti-item.
  std::vector<bool> antiFlags;
  // All names, UTF-16LE with their 16-bit terminators, and files + 1 offsets
  // into it counted in 16-bit units (empty when the header has no names).
  std::vector<uint8_t> namesBuffer;
  std::vector<size_t> nameOffsets;

  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
  uint64_t archiveStart = 0;
  uint64_t dataStart = 0;
  // Base of the packed-stream positions of the main streams info.
  uint64_t mainDataStart = 0;
  std::vector<uint8_t> comment;

  std::vector<uint32_t> folderFirstFile;
  std::vector<uint32_t> fileFolder; // kNoFolder for files outside every folder

  bool isArchive = false;
  bool headersError = false;
  bool unexpectedEnd = false;
  bool unsupportedFeatureWarning = false;
  bool unsupportedFeatureError = false;

  uint32_t NumFiles() const { return static_cast<uint32_t>(files.size()); }
  bool HasNames() const { return !nameOffsets.empty(); }
  // The name's first 16-bit unit and its length counted with the terminator.
  const char16_t *NamePointer(uint32_t fileIndex) const;
  size_t NameLengthWithTerminator(uint32_t fileIndex) const {
    return nameOffsets[fileIndex + 1] - nameOffsets[fileIndex];
  }
  UString GetName(uint32_t fileIndex) const;
  bool IsItemAnti(uint32_t fileIndex) const { return fileIndex < antiFlags.size() && antiFlags[fileIndex]; }

  void Reset() { *this = ArchiveDatabase(); }
};

} // namespace selvane::NArchive::N7z
