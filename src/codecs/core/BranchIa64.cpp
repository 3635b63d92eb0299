// IA-64 branch converter (decoding): a 16-byte bundle holds a 5-bit template
// and three 41-bit instruction slots; in the slots that the template makes
// branch slots, an IP-relative branch (opcode 5, btype 0) carries a 21-bit
// bundle offset (imm20b in bits 13..32 and its sign in bit 36).
#include "codecs/core/BranchConverters.h"

namespace selvane::core {
namespace {

// Branch-slot bits (bit s = slot s) by template: MIB (10, 11), MBB (12, 13),
// BBB (16, 17), MMB (18, 19) and MFB (1C, 1D); all others carry no branch.
constexpr uint8_t kBranchSlots[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

} // namespace

size_t DecodeBranchIa64(uint8_t *data, size_t size, uint32_t position) {
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const unsigned slots = kBranchSlots[data[i] & 0x1F];
    for (unsigned slot = 0; slot < 3; ++slot) {
      if (((slots >> slot) & 1) == 0) continue;
      // Slot s starts at bit 5 + 41 * s; six bytes from its first byte hold it.
      const unsigned bitPos = 5 + 41 * slot;
      uint8_t *bytes = data + i + bitPos / 8;
      const unsigned bitShift = bitPos % 8;
      uint64_t raw = 0;
      for (unsigned j = 0; j < 6; ++j) raw |= uint64_t{bytes[j]} << (8 * j);
      uint64_t instruction = raw >> bitShift;
      if (((instruction >> 37) & 0xF) != 0x5 || ((instruction >> 9) & 0x7) != 0) continue;

      const uint32_t stored = (static_cast<uint32_t>((instruction >> 13) & 0xFFFFF) |
                               static_cast<uint32_t>((instruction >> 36) & 1) << 20)
                              << 4;
      const uint32_t offset = (stored - (position + static_cast<uint32_t>(i))) >> 4;
      instruction &= ~(uint64_t{0x8FFFFF} << 13);
      instruction |= uint64_t{offset & 0xFFFFF} << 13;
      instruction |= uint64_t{offset & 0x100000} << (36 - 20);
      raw = (raw & ((uint64_t{1} << bitShift) - 1)) | (instruction << bitShift);
      for (unsigned j = 0; j < 6; ++j) bytes[j] = static_cast<uint8_t>(raw >> (8 * j));
    }
  }
  return i;
}

} // namespace selvane::core
