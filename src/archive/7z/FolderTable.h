// The folder tables of a streams info: packed-stream positions, coder unpack
// sizes, per-folder ranges into them, folder CRCs, sub-stream counts and the
// stored folder records. The database holds the main one; the reader builds
// temporary ones for an encoded header and additional streams. This is what
// the folder decoder reads a folder from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/7z/FolderRecord.h"

namespace selvane::NArchive::N7z {

class FolderTable {
public:
  uint32_t numPackStreams = 0;
  uint32_t numFolders = 0;
  // numPackStreams + 1 running sums of packed sizes, from the data start of
  // the streams info; the last is the total packed size.
  std::vector<uint64_t> packPositions;
  std::vector<std::optional<uint32_t>> folderCrcs;
  std::vector<uint32_t> numUnpackStreams;
  // One per coder of all folders, folder by folder.
  std::vector<uint64_t> coderUnpackSizes;
  // numFolders + 1 entries each; the last one closes the previous range.
  std::vector<uint32_t> folderFirstCoder;
  std::vector<uint32_t> folderFirstPackStream;
  std::vector<size_t> folderRecordOffsets;
  std::vector<uint8_t> folderOutputCoder;
  // Every folder record exactly as stored.
  std::vector<uint8_t> coderRecords;

  // Rebuilds a folder's record from its stored bytes; leftover bytes throw
  // CFolderRecordTrailingBytes, other problems CUnsupportedFeatureException.
  FolderRecord ParseFolderRecord(uint32_t folderIndex) const;
  uint64_t FolderUnpackSize(uint32_t folderIndex) const;
  uint64_t FolderPackSize(uint32_t folderIndex) const;
  uint64_t PackStreamSize(uint32_t packIndex) const {
    return packPositions[packIndex + 1] - packPositions[packIndex];
  }
  void Reset();
};

} // namespace selvane::NArchive::N7z
