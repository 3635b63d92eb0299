// JAL targets become absolute and byte-sorted; AUIPC pairs become AUIPC x2
// carrying the second instruction's low bits, followed by the absolute
// address big-endian; a plain AUIPC that would read as such a pair is
// disguised as a pair the decoder swaps back.
#include "RiscVTestEncoder.h"

#include "codecs/core/ByteOrder.h"

namespace selvane::test {

namespace {

void StoreBe32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

} // namespace

size_t EncodeBranchRiscV(uint8_t *data, size_t size, uint32_t position) {
  using core::LoadLe32;
  using core::StoreLe32;
  if (size < 8) return 0;
  const size_t last = size - 8;
  size_t i = 0;
  for (; i <= last; i += 2) {
    uint32_t first = data[i];
    if (first == 0xEF) {
      const uint32_t b1 = data[i + 1], b2 = data[i + 2], b3 = data[i + 3];
      if ((b1 & 0x0D) != 0) continue;
      uint32_t target = ((b1 & 0xF0) << 8) | ((b2 & 0x0F) << 16) | ((b2 & 0x10) << 7) | ((b2 & 0xE0) >> 4) |
                        ((b3 & 0x7F) << 4) | ((b3 & 0x80) << 13);
      target += position + static_cast<uint32_t>(i);
      data[i + 1] = static_cast<uint8_t>((b1 & 0x0F) | ((target >> 13) & 0xF0));
      data[i + 2] = static_cast<uint8_t>(target >> 9);
      data[i + 3] = static_cast<uint8_t>(target >> 1);
      i += 4 - 2;
      continue;
    }
    if ((first & 0x7F) != 0x17) continue;
    first = LoadLe32(data + i);
    const uint32_t second = LoadLe32(data + i + 4);
    if (first & 0xE80) {
      if ((((first << 8) ^ (second - 3)) & 0xF8003) != 0) {
        i += 6 - 2;
        continue;
      }
      uint32_t address = first & 0xFFFFF000;
      address += (second >> 20) - ((second >> 19) & 0x1000);
      address += position + static_cast<uint32_t>(i);
      StoreLe32(data + i, 0x17 | (2u << 7) | (second << 12));
      StoreBe32(data + i + 4, address);
    } else {
      const uint32_t fakeRs1 = first >> 27;
      if (static_cast<uint32_t>((first - 0x3117) << 18) >= (fakeRs1 & 0x1D)) {
        i += 4 - 2;
        continue;
      }
      StoreLe32(data + i, 0x17 | (fakeRs1 << 7) | (second & 0xFFFFF000));
      StoreLe32(data + i + 4, (first >> 12) | (second << 20));
    }
    i += 8 - 2;
  }
  return i;
}

} // namespace selvane::test
