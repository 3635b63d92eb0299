// Reading folder records: coders, bonds and packed-stream inputs.
#include "archive/7z/FolderRecord.h"

#include "archive/7z/ContainerFormat.h"
#include "archive/7z/InArchiveException.h"

namespace selvane::NArchive::N7z {

namespace {

// Layout of a coder's flag byte. For example, 0x23 means a 3-byte method ID followed by
// properties, with the default single input because the complex bit is clear.
constexpr uint8_t kIdSizeMask = 0x0F;
constexpr uint8_t kComplexCoder = 0x10;
constexpr uint8_t kHasProperties = 0x20;
constexpr uint8_t kReservedBits = 0xC0;

// `strict` selects the validation form's limits and error kinds.
CoderInfo ReadCoder(HeaderByteStream &stream, bool strict) {
  CoderInfo coder;
  const uint8_t flags = stream.ReadByte();
  if ((flags & kReservedBits) != 0) throw CUnsupportedFeatureException();
  const unsigned idSize = flags & kIdSizeMask;
  // The mask lets through sizes up to 15, but methodId holds only 8 bytes, so a longer ID would
  // lose its leading bytes in the shift below.
  if (idSize > 8) throw CUnsupportedFeatureException();
  if (idSize > stream.Remaining()) {
    if (strict) throw CInArchiveException();
    throw CUnsupportedFeatureException();
  }
  // The ID is stored most significant byte first: bytes 03 01 01 become 0x030101.
  for (unsigned i = 0; i < idSize; i++) coder.methodId = coder.methodId << 8 | stream.ReadByte();
  if (flags & kComplexCoder) {
    coder.numInStreams = stream.ReadCount();
    const uint32_t numOutStreams = stream.ReadCount();
    // With exactly one output per coder, an output index is also a coder index, which the bond
    // checks in ReadFolderRecord rely on.
    if (strict && (coder.numInStreams > kMaxInStreams || numOutStreams != 1)) throw CUnsupportedFeatureException();
  }
  if (flags & kHasProperties) {
    const uint32_t size = stream.ReadCount();
    // Must precede the copy, which takes the bytes straight from the stream's buffer.
    if (size > stream.Remaining()) throw CInArchiveException();
    coder.props.assign(stream.Current(), stream.Current() + size);
    stream.SkipBytes(size);
  }
  return coder;
}

// Reads NumCoders and the coder records; coders are pushed one by one, so a
// hostile count runs out of data before it can grow the list far.
void ReadCoders(HeaderByteStream &stream, bool strict, FolderRecord &record) {
  const uint32_t numCoders = stream.ReadCount();
  // Zero is refused in both modes because ReadFolderRecord computes numCoders - 1 unsigned.
  if (numCoders == 0 || (strict && numCoders > kMaxCodersInFolder)) throw CUnsupportedFeatureException();
  uint64_t numInStreams = 0;
  for (uint32_t i = 0; i < numCoders; i++) {
    record.coders.push_back(ReadCoder(stream, strict));
    numInStreams += record.coders.back().numInStreams;
    if (strict && numInStreams > kMaxInStreams) throw CUnsupportedFeatureException();
  }
}

} // namespace

uint32_t FolderRecord::NumInStreams() const {
  uint64_t n = 0;
  for (const CoderInfo &c : coders) n += c.numInStreams;
  // Saturates instead of wrapping, so a huge total can't pass for a small one.
  return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

CheckedFolder ReadFolderRecord(HeaderByteStream &stream, FolderChecks checks) {
  const bool strict = checks == FolderChecks::kAll;
  CheckedFolder result;
  FolderRecord &record = result.record;
  ReadCoders(stream, strict, record);
  const uint32_t numCoders = static_cast<uint32_t>(record.coders.size());
  const uint32_t numInStreams = record.NumInStreams();
  // Every coder's output but one feeds another coder; the one left over is the folder's output.
  const uint32_t numBonds = numCoders - 1;
  if (numInStreams < numBonds) throw CUnsupportedFeatureException();

  std::vector<bool> inputUsed(numInStreams, false);
  std::vector<bool> coderUsed(numCoders, false);
  for (uint32_t i = 0; i < numBonds; i++) {
    Bond bond;
    bond.inIndex = stream.ReadCount();
    const bool inputFree = bond.inIndex < numInStreams && !inputUsed[bond.inIndex];
    if (strict && !inputFree) throw CUnsupportedFeatureException();
    // Without strict, an out-of-range or repeated index is kept in the record as read; only the
    // marking is guarded.
    if (bond.inIndex < numInStreams) inputUsed[bond.inIndex] = true;
    bond.outIndex = stream.ReadCount();
    const bool coderFree = bond.outIndex < numCoders && !coderUsed[bond.outIndex];
    if (strict && !coderFree) throw CUnsupportedFeatureException();
    if (bond.outIndex < numCoders) coderUsed[bond.outIndex] = true;
    record.bonds.push_back(bond);
  }

  const uint32_t numPackStreams = numInStreams - numBonds;
  // A lone packed stream has no stored index, so it is the input no bond feeds. With two one-input
  // coders and a bond into input 0, packStreams becomes {1}.
  if (numPackStreams == 1) {
    for (uint32_t i = 0; i < numInStreams && record.packStreams.empty(); i++)
      if (!inputUsed[i]) record.packStreams.push_back(i);
    if (record.packStreams.empty()) throw CUnsupportedFeatureException();
  } else {
    for (uint32_t i = 0; i < numPackStreams; i++) {
      const uint32_t index = stream.ReadCount();
      if (strict) {
        if (index >= numInStreams || inputUsed[index]) throw CUnsupportedFeatureException();
        // Marking it here also rejects an input listed twice.
        inputUsed[index] = true;
      }
      record.packStreams.push_back(index);
    }
  }

  // Strict bonds name numCoders - 1 different coders, so exactly one stays unmarked. Otherwise
  // repeats can leave several, and the lowest is taken.
  for (uint32_t i = 0; i < numCoders; i++) {
    if (!coderUsed[i]) {
      result.outputCoder = i;
      return result;
    }
  }
  if (strict) throw CUnsupportedFeatureException();
  return result;
}

} // namespace selvane::NArchive::N7z
