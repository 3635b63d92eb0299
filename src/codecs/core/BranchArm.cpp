// ARM branch converter (decoding): BL, a little-endian word whose top byte
// is EB, holding a 24-bit word offset from the instruction's address + 8.
#include "codecs/core/BranchConverters.h"

namespace selvane::core {

size_t DecodeBranchArm(uint8_t *data, size_t size, uint32_t position) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    if (data[i + 3] != 0xEB) continue;
    const uint32_t stored = (uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16) << 2;
    const uint32_t offset = (stored - (position + static_cast<uint32_t>(i) + 8)) >> 2;
    data[i] = static_cast<uint8_t>(offset);
    data[i + 1] = static_cast<uint8_t>(offset >> 8);
    data[i + 2] = static_cast<uint8_t>(offset >> 16);
  }
  return i;
}

} // namespace selvane::core
