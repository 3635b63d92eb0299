// The description of one folder: its coders, the bonds that feed one coder's
// output into another's input, and which inputs read packed streams. One
// reader serves both the strict validation while the database is loaded and
// the rebuilding of a record from the bytes stored then.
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

// What the reader learns besides the record itself.
struct CheckedFolder {
  FolderRecord record;
  uint32_t outputCoder = 0; // the coder whose output is the folder's output
};

enum class FolderChecks {
  // While the database is loaded: every limit and consistency rule; throws
  // CUnsupportedFeatureException or CInArchiveException.
  kAll,
  // A record stored after those checks passed: only the checks needed to stay
  // in bounds; a problem throws CUnsupportedFeatureException (or
  // CInArchiveException when the bytes run out).
  kBoundsOnly,
};

CheckedFolder ReadFolderRecord(HeaderByteStream &stream, FolderChecks checks);

} // namespace selvane::NArchive::N7z
