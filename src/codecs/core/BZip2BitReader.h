// Most-significant-bit-first reader over a ByteSource, as BZip2 packs its
// fields. Past the end of the input (or after a failed read) it delivers zero
// bits and remembers that it did, so the hot loops need no end test per
// symbol: callers ask Overrun() at points where a few made-up bits cannot do
// harm (every field they decode is range-checked anyway).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class BZip2BitReader {
public:
  static constexpr unsigned kMaxPeek = 32;

  // Binds the source and drops any buffered bits; `bufSize` bytes per read.
  Status Init(ByteSource *source, size_t bufSize);

  // Makes at least `n` (at most kMaxPeek) bits available for Peek.
  void Ensure(unsigned n) {
    if (count_ < n) Refill();
  }
  // The next `n` bits (1..kMaxPeek) without consuming them; Ensure(n) first.
  uint32_t Peek(unsigned n) const { return uint32_t(acc_ >> (64 - n)); }
  void Skip(unsigned n) {
    acc_ <<= n;
    count_ -= n;
  }
  uint32_t Read(unsigned n) {
    Ensure(n);
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  bool ReadBit() { return Read(1) != 0; }
  // Drops the bits up to the next byte boundary of the input.
  void AlignToByte() { Skip(count_ % 8); }

  // Some of the bits consumed lay beyond the end of the input.
  bool Overrun() const { return count_ < padBits_; }
  // kStatusOk unless a read failed (the input then ends there).
  Status ReadStatus() const { return readStatus_; }
  // Why the input ended: a failed read's status, else kStatusInputEof.
  Status EndStatus() const { return readStatus_ != kStatusOk ? readStatus_ : kStatusInputEof; }
  // No input is left (at a byte boundary: a whole number of bytes was used).
  bool AtEnd();
  // Input bytes consumed, counting a partly used byte as used.
  uint64_t BytesConsumed() const { return Overrun() ? consumedBytes_ : consumedBytes_ - (count_ - padBits_) / 8; }

private:
  void Refill();

  ByteSource *source_ = nullptr;
  std::unique_ptr<uint8_t[]> buf_;
  size_t bufSize_ = 0;
  size_t pos_ = 0, lim_ = 0;
  uint64_t acc_ = 0;        // the next bits, first one in the top bit
  unsigned count_ = 0;      // valid bits in acc_
  unsigned padBits_ = 0;    // the last of those bits are made-up zeros
  uint64_t consumedBytes_ = 0;  // bytes moved into acc_ from the input
  bool eof_ = false;
  Status readStatus_ = kStatusOk;
};

} // namespace selvane::core
