// The description of one folder: its coders, the bonds that feed one coder's
// output into another's input, and which inputs read packed streams. Read in
// two forms: the strict validation form while the database is loaded, and the
// extraction form that rebuilds a record from the bytes stored then.
#pragma once
#include <cstdint>
#include <vector>

#include "archive/7z/HeaderByteStream.h"

namespace selvane::NArchive::N7z {

struct CoderInfo {
  uint64_t methodId = 0;
  std::vector<uint8_t> props;
  uint32_t numInStreams = 1;
};

struct Bond {
  uint32_t inIndex;  // input stream of the folder, numbered across all coders
  uint32_t outIndex; // coder whose output feeds that input
};

struct FolderRecord {
  std::vector<CoderInfo> coders;
  std::vector<Bond> bonds;
  std::vector<uint32_t> packStreams; // input indices, in packed-stream order

  uint32_t NumInStreams() const;
};

// What the validation form learns besides the record itself.
struct CheckedFolder {
  FolderRecord record;
  uint32_t outputCoder = 0; // the coder whose output is the folder's output
};

// Validation form: every limit and consistency rule; throws
// CUnsupportedFeatureException or CInArchiveException.
CheckedFolder CheckFolderRecord(HeaderByteStream &stream);

// Extraction form: the same layout with only the checks needed to stay in
// bounds; a problem throws CUnsupportedFeatureException.
FolderRecord ReadFolderRecord(HeaderByteStream &stream);

} // namespace selvane::NArchive::N7z
