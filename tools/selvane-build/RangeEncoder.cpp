// The range encoder (see the header).
#include "RangeEncoder.h"

namespace selvane::build {

void RangeEncoder::EncodeBit(uint16_t &prob, bool bit) {
  const uint32_t bound = (range_ >> 11) * prob;
  if (!bit) {
    range_ = bound;
    prob = static_cast<uint16_t>(prob + ((2048 - prob) >> 5));
  } else {
    low_ += bound;
    range_ -= bound;
    prob = static_cast<uint16_t>(prob - (prob >> 5));
  }
  Normalize();
}

void RangeEncoder::Encode(uint32_t start, uint32_t size, uint32_t total) {
  range_ /= total;
  low_ += uint64_t{start} * range_;
  range_ *= size;
  Normalize();
}

void RangeEncoder::EncodeBinary(uint32_t size0, bool bit) {
  const uint32_t bound = (range_ >> 14) * size0;
  if (!bit) {
    range_ = bound;
  } else {
    low_ += bound;
    range_ -= bound;
  }
  Normalize();
}

void RangeEncoder::Normalize() {
  while (range_ < (1u << 24)) {
    range_ <<= 8;
    ShiftLow();
  }
}

void RangeEncoder::ShiftLow() {
  // A byte can be written once no later carry can reach it: when the top
  // byte of low is below FF, or a carry has just happened.
  if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
    const uint8_t carry = static_cast<uint8_t>(low_ >> 32);
    uint8_t byte = cache_;
    for (; pendingBytes_ != 0; --pendingBytes_) {
      out_.push_back(static_cast<uint8_t>(byte + carry));
      byte = 0xFF;
    }
    cache_ = static_cast<uint8_t>(low_ >> 24);
  }
  ++pendingBytes_;
  low_ = (low_ & 0x00FFFFFF) << 8;
}

void RangeEncoder::Flush() {
  for (int i = 0; i < 5; ++i) ShiftLow();
}

} // namespace selvane::build
