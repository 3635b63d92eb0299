// PowerPC branch converter (decoding): "bl", a big-endian word with primary
// opcode 18, AA clear and LK set, holding a 24-bit word offset.
#include "codecs/core/BranchConverters.h"

namespace selvane::core {

size_t DecodeBranchPowerPc(uint8_t *data, size_t size, uint32_t position) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    if ((data[i] >> 2) != 0x12 || (data[i + 3] & 3) != 1) continue;
    const uint32_t stored = (uint32_t{data[i]} & 3) << 24 | uint32_t{data[i + 1]} << 16 |
                            uint32_t{data[i + 2]} << 8 | (uint32_t{data[i + 3]} & ~3u);
    const uint32_t offset = stored - (position + static_cast<uint32_t>(i));
    data[i] = static_cast<uint8_t>(0x48 | ((offset >> 24) & 3));
    data[i + 1] = static_cast<uint8_t>(offset >> 16);
    data[i + 2] = static_cast<uint8_t>(offset >> 8);
    data[i + 3] = static_cast<uint8_t>((data[i + 3] & 3) | offset);
  }
  return i;
}

} // namespace selvane::core
