// ARM Thumb branch converter (decoding): the BL pair of halfwords F000+hi and
// F800+lo, together a 22-bit halfword offset from the pair's address + 4.
#include "codecs/core/BranchConverters.h"

namespace selvane::core {

size_t DecodeBranchArmThumb(uint8_t *data, size_t size, uint32_t position) {
  size_t i = 0;
  while (i + 4 <= size) {
    if ((data[i + 1] & 0xF8) != 0xF0 || (data[i + 3] & 0xF8) != 0xF8) {
      i += 2;
      continue;
    }
    const uint32_t stored = ((uint32_t{data[i + 1]} & 7) << 19 | uint32_t{data[i]} << 11 |
                             (uint32_t{data[i + 3]} & 7) << 8 | uint32_t{data[i + 2]})
                            << 1;
    const uint32_t offset = (stored - (position + static_cast<uint32_t>(i) + 4)) >> 1;
    data[i + 1] = static_cast<uint8_t>(0xF0 | ((offset >> 19) & 7));
    data[i] = static_cast<uint8_t>(offset >> 11);
    data[i + 3] = static_cast<uint8_t>(0xF8 | ((offset >> 8) & 7));
    data[i + 2] = static_cast<uint8_t>(offset);
    i += 4;
  }
  return i;
}

} // namespace selvane::core
