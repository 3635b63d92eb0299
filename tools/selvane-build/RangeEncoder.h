// The carry-propagating range encoder that the LZMA-family and PPMd decoders
// read: adaptive binary decisions with 11-bit probabilities (as BCJ2 and LZMA
// code them) and PPMd's frequency intervals and 14-bit binary contexts.
#pragma once
#include <cstdint>
#include <vector>

namespace selvane::build {

class RangeEncoder {
public:
  static constexpr uint16_t kProbInit = 1024;

  explicit RangeEncoder(std::vector<uint8_t> &out) : out_(out) {}

  // One decision with an adaptive 11-bit probability of a 0, updated after.
  void EncodeBit(uint16_t &prob, bool bit);
  // The interval [start, start + size) of `total`.
  void Encode(uint32_t start, uint32_t size, uint32_t total);
  // One decision whose 0 has probability size0 / 2^14 (PPMd binary contexts).
  void EncodeBinary(uint32_t size0, bool bit);
  // Writes the five bytes that let a decoder read every decision.
  void Flush();

private:
  void Normalize();
  void ShiftLow();

  std::vector<uint8_t> &out_;
  uint64_t low_ = 0;  // 33 bits: bit 32 is a carry into the bytes not yet written
  uint32_t range_ = 0xFFFFFFFF;
  uint8_t cache_ = 0;           // the last byte that a carry may still change
  uint64_t pendingBytes_ = 1;   // cache_ plus the FF bytes after it, all unwritten
};

} // namespace selvane::build
