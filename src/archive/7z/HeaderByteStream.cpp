// The 7z header primitives over one level of in-memory header bytes.
#include "archive/7z/HeaderByteStream.h"

#include <cstring>

#include "archive/7z/ContainerFormat.h"
#include "archive/7z/InArchiveException.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::NArchive::N7z {

size_t DefinedVector::CountDefined(size_t numItems) const {
  // The bits are left empty in this case, so the count must come from the caller.
  if (allDefined) return numItems;
  size_t n = 0;
  for (bool b : bits) n += b ? 1 : 0;
  return n;
}

uint8_t HeaderByteStream::ReadByte() {
  if (pos_ >= size_) throw CInArchiveException();
  return data_[pos_++];
}

void HeaderByteStream::ReadBytes(uint8_t *dest, size_t size) {
  // Comparing with Remaining avoids the overflow that pos_ + size could have, and keeps pos_ from
  // passing size_.
  if (size > Remaining()) throw CInArchiveException();
  if (size != 0) std::memcpy(dest, data_ + pos_, size);
  pos_ += size;
}

void HeaderByteStream::SkipBytes(uint64_t size) {
  // Compared in 64 bits before the cast, which could otherwise cut a huge size down to a small one
  // in a 32-bit process.
  if (size > Remaining()) throw CInArchiveException();
  pos_ += static_cast<size_t>(size);
}

uint32_t HeaderByteStream::ReadUInt32() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return core::LoadLe32(b);
}

uint64_t HeaderByteStream::ReadUInt64() {
  // Read in a statement of its own, because the operands of | have no fixed order of evaluation.
  const uint64_t low = ReadUInt32();
  return low | uint64_t(ReadUInt32()) << 32;
}

uint64_t HeaderByteStream::ReadNumber() {
  const uint8_t first = ReadByte();
  uint8_t mask = 0x80;
  uint64_t value = 0;
  // Each leading 1-bit adds one low-order byte. For 0x81 0x02 the first pass reads 0x02, the
  // second meets a 0-bit and adds (0x81 & 0x3F) << 8, giving 0x102.
  for (unsigned i = 0; i < 8; i++) {
    if ((first & mask) == 0) {
      // The bits below the leading ones give the high-order part.
      return value | uint64_t(first & (mask - 1)) << (8 * i);
    }
    value |= uint64_t(ReadByte()) << (8 * i);
    mask >>= 1;
  }
  // Reached only when the first byte is 0xFF: all eight following bytes form the value.
  return value;
}

uint32_t HeaderByteStream::ReadCount() {
  const uint64_t value = ReadNumber();
  if (value > kMaxCount) throw CUnsupportedFeatureException();
  return static_cast<uint32_t>(value);
}

std::vector<bool> HeaderByteStream::ReadBitVector(size_t numItems) {
  // Checked before allocating: the bytes must be there.
  if ((numItems + 7) / 8 > Remaining()) throw CInArchiveException();
  std::vector<bool> bits(numItems);
  uint8_t byte = 0;
  for (size_t i = 0; i < numItems; i++) {
    // A new byte is taken every eight items; 0xA0 marks items 0 and 2.
    if ((i & 7) == 0) byte = ReadByte();
    bits[i] = (byte & (0x80 >> (i & 7))) != 0;
  }
  return bits;
}

DefinedVector HeaderByteStream::ReadDefinedVector(size_t numItems) {
  DefinedVector v;
  v.allDefined = ReadByte() != 0;
  if (!v.allDefined) v.bits = ReadBitVector(numItems);
  return v;
}

void HeaderByteStream::SkipDigests(size_t numItems) {
  const DefinedVector defined = ReadDefinedVector(numItems);
  // With all items defined nothing has checked numItems yet, so this skip is its bounds check; 3
  // defined items skip 12 bytes.
  SkipBytes(uint64_t(defined.CountDefined(numItems)) * 4);
}

} // namespace selvane::NArchive::N7z
