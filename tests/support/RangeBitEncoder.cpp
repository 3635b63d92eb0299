// Test-only binary range encoder (see the header).
#include "RangeBitEncoder.h"

namespace selvane::test {

void RangeBitEncoder::EncodeBit(uint16_t &prob, bool bit) {
  const uint32_t bound = (range_ >> 11) * prob;
  if (!bit) {
    range_ = bound;
    prob = static_cast<uint16_t>(prob + ((2048 - prob) >> 5));
  } else {
    low_ += bound;
    range_ -= bound;
    prob = static_cast<uint16_t>(prob - (prob >> 5));
  }
  while (range_ < (1u << 24)) {
    range_ <<= 8;
    ShiftLow();
  }
}

void RangeBitEncoder::ShiftLow() {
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

void RangeBitEncoder::Flush() {
  for (int i = 0; i < 5; ++i) ShiftLow();
}

} // namespace selvane::test
