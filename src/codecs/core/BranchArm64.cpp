// ARM64 branch converter (decoding). Two instruction forms carry addresses
// relative to the instruction: BL (a 26-bit word offset) and ADRP (a 21-bit
// offset in 4 KiB pages, split into a 2-bit and a 19-bit field). The encoder
// made them absolute; ADRP only when the page offset lies within +/-512 MiB,
// so that unrelated data words are seldom touched.
#include "codecs/core/BranchConverters.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core {

size_t DecodeBranchArm64(uint8_t *data, size_t size, uint32_t position) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    uint32_t instr = LoadLe32(data + i);
    const uint32_t pc = position + static_cast<uint32_t>(i);
    if ((instr >> 26) == 0x25) {
      // BL: the offset counts instructions.
      const uint32_t target = instr - (pc >> 2);
      StoreLe32(data + i, 0x94000000 | (target & 0x03FFFFFF));
    } else if ((instr & 0x9F000000) == 0x90000000) {
      // ADRP: immlo in bits 29-30, immhi in bits 5-23.
      const uint32_t stored = ((instr >> 29) & 3) | ((instr >> 3) & 0x001FFFFC);
      // Values outside +/-512 MiB (the top four bits of the 21-bit field
      // not all equal) were left as they were.
      if ((stored + 0x00020000) & 0x001C0000) continue;
      const uint32_t page = stored - (pc >> 12);
      instr &= 0x9000001F;
      instr |= (page & 3) << 29;
      instr |= (page & 0x0003FFFC) << 3;
      // Sign-extend bit 17 of the page offset over the field's top three bits.
      instr |= (0u - (page & 0x00020000)) & 0x00E00000;
      StoreLe32(data + i, instr);
    }
  }
  return i;
}

} // namespace selvane::core
