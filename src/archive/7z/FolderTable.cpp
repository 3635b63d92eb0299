// Folder table queries: record rebuilding and folder sizes.
#include "archive/7z/FolderTable.h"

#include "archive/7z/InArchiveException.h"

namespace selvane::NArchive::N7z {

// Needs folderIndex below numFolders, as entry folderIndex + 1 closes the byte range: offsets 0,
// 5, 12 give folder 1 the 7 bytes from 5.
FolderRecord FolderTable::ParseFolderRecord(uint32_t folderIndex) const {
  const size_t start = folderRecordOffsets[folderIndex];
  HeaderByteStream stream(coderRecords.data() + start, folderRecordOffsets[folderIndex + 1] - start);
  FolderRecord record;
  try {
    record = ReadFolderRecord(stream, FolderChecks::kBoundsOnly).record;
  } catch (const CUnsupportedFeatureException &) {
    // The derived type is caught before its base and passes unchanged; a plain headers error is
    // converted below.
    throw;
  } catch (const CInArchiveException &) {
    throw CUnsupportedFeatureException();
  }
  if (stream.Remaining() != 0) throw CFolderRecordTrailingBytes();
  return record;
}

uint64_t FolderTable::FolderUnpackSize(uint32_t folderIndex) const {
  // A first coder of 3 and an output coder of 1 select entry 4.
  return coderUnpackSizes[folderFirstCoder[folderIndex] + folderOutputCoder[folderIndex]];
}

uint64_t FolderTable::FolderPackSize(uint32_t folderIndex) const {
  // With first pack streams 0, 2, 3 and positions 0, 100, 150, 400, folder 1 takes 400 - 150 =
  // 250.
  return packPositions[folderFirstPackStream[folderIndex + 1]] - packPositions[folderFirstPackStream[folderIndex]];
}

void FolderTable::Reset() { *this = FolderTable(); }

} // namespace selvane::NArchive::N7z
