// Test-only binary range encoder with 11-bit adaptive probabilities (the
// model BCJ2 and LZMA decode), writing bytes with carry propagation.
#pragma once
#include <cstdint>
#include <vector>

namespace selvane::test {

class RangeBitEncoder {
public:
  static constexpr uint16_t kProbInit = 1024;

  explicit RangeBitEncoder(std::vector<uint8_t> &out) : out_(out) {}

  void EncodeBit(uint16_t &prob, bool bit);
  // Writes the five bytes that let a decoder read every decision and end
  // with a zero code.
  void Flush();

private:
  void ShiftLow();

  std::vector<uint8_t> &out_;
  uint64_t low_ = 0;  // 33 bits: bit 32 is a carry into the bytes not yet written
  uint32_t range_ = 0xFFFFFFFF;
  uint8_t cache_ = 0;           // the last byte that a carry may still change
  uint64_t pendingBytes_ = 1;   // cache_ plus the FF bytes after it, all unwritten
};

} // namespace selvane::test
