// The backward bit stream of Zstandard's entropy-coded parts: written
// forwards, ended by a 1 bit and zero padding, and read from its last byte
// towards its first. Bits are taken from the top of a 64-bit container that
// is refilled a whole byte step at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/ByteOrder.h"
#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class ZstdBitReader {
public:
  // Fails on an empty stream or a last byte without the end mark.
  Status Init(const uint8_t *data, size_t size) {
    if (size == 0 || data[size - 1] == 0) return kStatusDataError;
    start_ = data;
    const unsigned lastByte = data[size - 1];
    consumed_ = 8 - HighBit(lastByte);
    if (size >= 8) {
      ptr_ = data + size - 8;
      bits_ = LoadLe64(ptr_);
    } else {
      // A short stream sits at the bottom; the missing top bytes count as read.
      ptr_ = data;
      bits_ = 0;
      for (size_t i = 0; i < size; ++i) bits_ |= uint64_t{data[i]} << (8 * i);
      consumed_ += unsigned(8 - size) * 8;
    }
    return kStatusOk;
  }

  // The next `n` bits (n <= 57 after a refill) without taking them. Past the
  // start the value is garbage but defined; Finished() catches that case.
  uint64_t Peek(unsigned n) const { return (bits_ << (consumed_ & 63)) >> 1 >> (63 - n); }
  // The next `n` bits (n >= 1), top-aligned index form used by table lookups.
  uint32_t PeekTop(unsigned shift) const { return uint32_t((bits_ << (consumed_ & 63)) >> shift); }
  void Skip(unsigned n) { consumed_ += n; }
  uint32_t Read(unsigned n) {
    const uint32_t v = uint32_t(Peek(n));
    consumed_ += n;
    return v;
  }

  // True while a refill can step a whole 8 bytes without nearing the start.
  bool Fast() const { return ptr_ - start_ >= 8; }

  // Moves the container down by the whole bytes read; afterwards at most 7
  // bits of it are used unless the stream's start was reached.
  void Refill() {
    if (ptr_ - start_ >= 8) {
      ptr_ -= consumed_ >> 3;
      consumed_ &= 7;
    } else if (ptr_ != start_) {
      size_t step = consumed_ >> 3;
      if (step > size_t(ptr_ - start_)) step = size_t(ptr_ - start_);
      ptr_ -= step;
      consumed_ -= unsigned(step) * 8;
    } else {
      return;
    }
    bits_ = LoadLe64(ptr_);
  }

  // Read past the first byte of the stream.
  bool Overflowed() const { return ptr_ == start_ && consumed_ > 64; }
  // Every bit read, none beyond.
  bool Finished() {
    Refill();
    return ptr_ == start_ && consumed_ == 64;
  }

  static unsigned HighBit(uint32_t v) { return 31 - unsigned(__builtin_clz(v)); }

private:
  const uint8_t *start_ = nullptr;
  const uint8_t *ptr_ = nullptr;
  uint64_t bits_ = 0;
  unsigned consumed_ = 0;
};

} // namespace selvane::core
