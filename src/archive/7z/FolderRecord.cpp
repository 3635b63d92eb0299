// Reading folder records: coders, bonds and packed-stream inputs.
#include "archive/7z/FolderRecord.h"

#include "archive/7z/ContainerFormat.h"
#include "archive/7z/InArchiveException.h"

namespace selvane::NArchive::N7z {

namespace {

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
  if (idSize > 8) throw CUnsupportedFeatureException();
  if (idSize > stream.Remaining()) {
    if (strict) throw CInArchiveException();
    throw CUnsupportedFeatureException();
  }
  for (unsigned i = 0; i < idSize; i++) coder.methodId = coder.methodId << 8 | stream.ReadByte();
  if (flags & kComplexCoder) {
    coder.numInStreams = stream.ReadCount();
    const uint32_t numOutStreams = stream.ReadCount();
    if (strict && (coder.numInStreams > kMaxInStreams || numOutStreams != 1)) throw CUnsupportedFeatureException();
  }
  if (flags & kHasProperties) {
    const uint32_t size = stream.ReadCount();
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
  return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

CheckedFolder CheckFolderRecord(HeaderByteStream &stream) {
  CheckedFolder result;
  FolderRecord &record = result.record;
  ReadCoders(stream, true, record);
  const uint32_t numCoders = static_cast<uint32_t>(record.coders.size());
  const uint32_t numInStreams = record.NumInStreams();

  if (numCoders == 1 && numInStreams == 1) {
    record.packStreams.push_back(0);
    return result;
  }
  if (numInStreams < numCoders - 1) throw CUnsupportedFeatureException();

  std::vector<bool> inputUsed(numInStreams, false);
  std::vector<bool> coderUsed(numCoders, false);
  for (uint32_t i = 0; i + 1 < numCoders; i++) {
    Bond bond;
    bond.inIndex = stream.ReadCount();
    if (bond.inIndex >= numInStreams || inputUsed[bond.inIndex]) throw CUnsupportedFeatureException();
    inputUsed[bond.inIndex] = true;
    bond.outIndex = stream.ReadCount();
    if (bond.outIndex >= numCoders || coderUsed[bond.outIndex]) throw CUnsupportedFeatureException();
    coderUsed[bond.outIndex] = true;
    record.bonds.push_back(bond);
  }

  const uint32_t numPackStreams = numInStreams - (numCoders - 1);
  if (numPackStreams == 1) {
    for (uint32_t i = 0; i < numInStreams; i++) {
      if (!inputUsed[i]) {
        record.packStreams.push_back(i);
        break;
      }
    }
  } else {
    for (uint32_t i = 0; i < numPackStreams; i++) {
      const uint32_t index = stream.ReadCount();
      if (index >= numInStreams || inputUsed[index]) throw CUnsupportedFeatureException();
      inputUsed[index] = true;
      record.packStreams.push_back(index);
    }
  }

  for (uint32_t i = 0; i < numCoders; i++) {
    if (!coderUsed[i]) {
      result.outputCoder = i;
      return result;
    }
  }
  throw CUnsupportedFeatureException();
}

FolderRecord ReadFolderRecord(HeaderByteStream &stream) {
  FolderRecord record;
  ReadCoders(stream, false, record);
  const uint32_t numBonds = static_cast<uint32_t>(record.coders.size() - 1);
  for (uint32_t i = 0; i < numBonds; i++) {
    Bond bond;
    bond.inIndex = stream.ReadCount();
    bond.outIndex = stream.ReadCount();
    record.bonds.push_back(bond);
  }
  const uint32_t numInStreams = record.NumInStreams();
  if (numInStreams < numBonds) throw CUnsupportedFeatureException();
  const uint32_t numPackStreams = numInStreams - numBonds;
  if (numPackStreams == 1) {
    for (uint32_t i = 0; i < numInStreams; i++) {
      bool bound = false;
      for (const Bond &b : record.bonds) bound = bound || b.inIndex == i;
      if (!bound) {
        record.packStreams.push_back(i);
        return record;
      }
    }
    throw CUnsupportedFeatureException();
  }
  for (uint32_t i = 0; i < numPackStreams; i++) record.packStreams.push_back(stream.ReadCount());
  return record;
}

} // namespace selvane::NArchive::N7z
