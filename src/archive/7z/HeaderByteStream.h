// A cursor over one in-memory level of header bytes (the header, one
// property's data, or an additional stream) with the 7z primitives: bytes,
// little-endian integers, variable-length numbers, counts and bit vectors.
// Running past the end throws CInArchiveException, so hostile lengths never
// reach an allocation unchecked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvane::NArchive::N7z {

// A defined vector before it is expanded: either every item is defined or
// the bits say which ones are.
struct DefinedVector {
  bool allDefined = false;
  std::vector<bool> bits;

  bool IsDefined(size_t i) const { return allDefined || (i < bits.size() && bits[i]); }
  size_t CountDefined(size_t numItems) const;
};

class HeaderByteStream {
public:
  HeaderByteStream(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  const uint8_t *Current() const { return data_ + pos_; }

  uint8_t ReadByte();
  void ReadBytes(uint8_t *dest, size_t size);
  // Skips `size` bytes; a size beyond the data (up to 2^64) is a headers error.
  void SkipBytes(uint64_t size);
  uint32_t ReadUInt32();
  uint64_t ReadUInt64();
  // 1 to 9 bytes: the leading 1-bits of the first byte count the extra bytes.
  uint64_t ReadNumber();
  // A number that must not exceed 0x7FFFFFFF (beyond: unsupported feature).
  uint32_t ReadCount();
  uint64_t ReadId() { return ReadNumber(); }
  // A property's data: its size as a number, then that many bytes skipped.
  void SkipData() { SkipBytes(ReadNumber()); }
  // ceil(n/8) bytes, most significant bit first.
  std::vector<bool> ReadBitVector(size_t numItems);
  // One all-defined byte, then a bit vector unless it is non-zero.
  DefinedVector ReadDefinedVector(size_t numItems);
  // A defined vector followed by one UInt32 per defined item; nothing kept.
  void SkipDigests(size_t numItems);

private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

} // namespace selvane::NArchive::N7z
