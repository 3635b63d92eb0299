// RISC-V branch converter (decoding), stepping by 2 bytes because of the
// compressed instruction set. Two forms are converted:
// - JAL with rd = x1 or x5 (calls): the encoder stored the absolute target in
//   a byte-sorted layout (bits 17-20 in the top of byte 1, bits 9-16 in byte
//   2, bits 1-8 in byte 3); decoding subtracts the position again and puts
//   the bits back into JAL's scattered immediate.
// - AUIPC followed by an instruction whose rs1 is AUIPC's rd (a pc-relative
//   address split over two instructions). The encoder rewrote the pair into
//   a form that is recognised by AUIPC with rd = x2 and bits 12-13 set: the
//   first word keeps the opcode, x2 and the low 20 bits of the second
//   instruction; the second word holds the absolute 32-bit address, big-
//   endian. A real AUIPC whose bits look like that form was instead
//   disguised by the encoder as a pair with rd = the original bits 27-31;
//   decoding swaps those fields back.
#include "codecs/core/BranchConverters.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core {

namespace {

constexpr uint32_t kAuipc = 0x17;
constexpr uint32_t kRdX2 = 2u << 7;

// An instruction that reads AUIPC's rd as its rs1 and is 32 bits long (its
// two low bits set): what follows an AUIPC in a pc-relative pair.
inline bool IsAuipcPair(uint32_t auipc, uint32_t next) { return (((auipc << 8) ^ (next - 3)) & 0xF8003) == 0; }

// The converted form: AUIPC with rd = x2 and bits 12-13 set, whose bits 27-31
// (the second instruction's rs1) name neither x0 nor x2. Anything else with
// rd = x0 or x2 is a plain instruction.
inline bool IsConvertedPair(uint32_t first) {
  return static_cast<uint32_t>((first - (0x3000 | kRdX2 | kAuipc)) << 18) < ((first >> 27) & 0x1D);
}

} // namespace

size_t DecodeBranchRiscV(uint8_t *data, size_t size, uint32_t position) {
  // Every conversion looks at 8 bytes; the last 7 wait for the next call.
  if (size < 8) return 0;
  const size_t last = size - 8;
  size_t i = 0;
  for (; i <= last; i += 2) {
    uint32_t first = data[i];
    if (first == 0xEF) {
      // JAL; its rd bits are bit 7 of byte 0 (set) and the low nibble of byte 1.
      const uint32_t b1 = data[i + 1];
      if ((b1 & 0x0D) != 0) continue;
      const uint32_t pc = position + static_cast<uint32_t>(i);
      const uint32_t target = ((b1 & 0xF0) << 13) | (uint32_t{data[i + 2]} << 9) | (uint32_t{data[i + 3]} << 1);
      const uint32_t offset = target - pc;
      data[i + 1] = static_cast<uint8_t>((b1 & 0x0F) | ((offset >> 8) & 0xF0));
      data[i + 2] = static_cast<uint8_t>(((offset >> 16) & 0x0F) | ((offset >> 7) & 0x10) | ((offset << 4) & 0xE0));
      data[i + 3] = static_cast<uint8_t>(((offset >> 4) & 0x7F) | ((offset >> 13) & 0x80));
      i += 4 - 2;
      continue;
    }
    if ((first & 0x7F) != kAuipc) continue;
    first = LoadLe32(data + i);
    uint32_t second;
    if (first & 0xE80) {
      // rd is neither x0 nor x2: only a disguised plain AUIPC looks like a pair here.
      second = LoadLe32(data + i + 4);
      if (!IsAuipcPair(first, second)) {
        i += 6 - 2;
        continue;
      }
      const uint32_t original = kRdX2 | kAuipc | (second << 12);
      second = (first & 0xFFFFF000) | (second >> 20);
      first = original;
    } else {
      if (!IsConvertedPair(first)) {
        i += 4 - 2;
        continue;
      }
      const uint32_t rs1 = first >> 27;
      const uint32_t offset = LoadBe32(data + i + 4) - (position + static_cast<uint32_t>(i));
      second = (first >> 12) | (offset << 20);
      // The second instruction's 12-bit immediate is sign-extended when added,
      // so AUIPC's upper part is rounded accordingly.
      first = kAuipc | (rs1 << 7) | ((offset + 0x800) & 0xFFFFF000);
    }
    StoreLe32(data + i, first);
    StoreLe32(data + i + 4, second);
    i += 8 - 2;
  }
  return i;
}

} // namespace selvane::core
