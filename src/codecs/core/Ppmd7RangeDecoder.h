// The range decoder of the 7z PPMd method: 32-bit range and code, normalised a
// byte at a time whenever the range falls below 2^24. The stream starts with a
// zero byte and four code bytes.
#pragma once
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class Ppmd7RangeDecoder {
public:
  explicit Ppmd7RangeDecoder(ByteInput &in) : in_(&in) {}

  // Reads the five start bytes; false when they cannot start a stream.
  bool Init() {
    code_ = 0;
    range_ = 0xFFFFFFFF;
    if (in_->ReadByte() != 0) return false;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | in_->ReadByte();
    return code_ < 0xFFFFFFFF;
  }

  // The position of the code within `total` equal slices of the range; the
  // caller must follow with Decode. Totals stay below 2^17 and the range at or
  // above 2^24, so the slice is never empty. Corrupt input may give a value
  // of `total` or more, which the caller treats as an error.
  uint32_t GetThreshold(uint32_t total) { return code_ / (range_ /= total); }
  void Decode(uint32_t start, uint32_t size) {
    code_ -= start * range_;
    range_ *= size;
    Normalize();
  }
  // One binary decision with probability size0 / 2^14 for 0.
  unsigned DecodeBit(uint32_t size0) {
    const uint32_t bound = (range_ >> 14) * size0;
    unsigned bit;
    if (code_ < bound) {
      range_ = bound;
      bit = 0;
    } else {
      code_ -= bound;
      range_ -= bound;
      bit = 1;
    }
    Normalize();
    return bit;
  }
  // A stream that was flushed completely leaves a zero code behind.
  bool IsFinishedOk() const { return code_ == 0; }

private:
  void Normalize() {
    while (range_ < kTopValue) {
      code_ = (code_ << 8) | in_->ReadByte();
      range_ <<= 8;
    }
  }

  static constexpr uint32_t kTopValue = 1u << 24;
  ByteInput *in_;
  uint32_t range_ = 0;
  uint32_t code_ = 0;
};

} // namespace selvane::core
