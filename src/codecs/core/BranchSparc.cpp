// SPARC branch converter (decoding): "call", a big-endian word 01 + 30-bit
// word displacement, converted only when the displacement fits in 23 bits
// (its top bits all equal), as near calls do.
#include "codecs/core/BranchConverters.h"

namespace selvane::core {

size_t DecodeBranchSparc(uint8_t *data, size_t size, uint32_t position) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const bool nearForward = data[i] == 0x40 && (data[i + 1] & 0xC0) == 0x00;
    const bool nearBackward = data[i] == 0x7F && (data[i + 1] & 0xC0) == 0xC0;
    if (!nearForward && !nearBackward) continue;
    const uint32_t stored = (uint32_t{data[i]} << 24 | uint32_t{data[i + 1]} << 16 | uint32_t{data[i + 2]} << 8 |
                             uint32_t{data[i + 3]})
                            << 2;
    uint32_t word = (stored - (position + static_cast<uint32_t>(i))) >> 2;
    // Sign-extend bit 22 over bits 23..29 and put the call opcode back on top.
    word = (((0u - ((word >> 22) & 1)) << 22) & 0x3FFFFFFF) | (word & 0x3FFFFF) | 0x40000000;
    data[i] = static_cast<uint8_t>(word >> 24);
    data[i + 1] = static_cast<uint8_t>(word >> 16);
    data[i + 2] = static_cast<uint8_t>(word >> 8);
    data[i + 3] = static_cast<uint8_t>(word);
  }
  return i;
}

} // namespace selvane::core
