// x86 branch converter, both directions: CALL E8 and JMP E9 with a 32-bit
// displacement whose high byte is 00 or FF (a near target).
//
// The encoder skips an opcode when an earlier, unconverted opcode among the
// three bytes before it makes the bytes ambiguous; the decoder must make the
// same choices, so both track those opcodes in a 3-bit mask whose bit k stands
// for the byte k + 1 places before the one being looked at. The choices only
// look at bytes that the conversion leaves near-or-not as they were, so one
// routine serves both directions.
#include "codecs/core/BranchConverters.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core {
namespace {

bool IsNearHighByte(uint8_t b) { return b == 0x00 || b == 0xFF; }

// Index of the highest set bit of a non-zero 3-bit mask.
unsigned HighestBit(uint32_t mask) { return mask >= 4 ? 2 : (mask >= 2 ? 1 : 0); }

template <bool kEncode>
size_t ConvertX86(uint8_t *data, size_t size, uint32_t position, uint32_t *state) {
  if (size < 5) return 0;
  // `mask` describes the bytes before `maskEnd`; it is moved up to the
  // current byte only when an opcode needs it.
  uint32_t mask = *state & 7;
  size_t maskEnd = 0;
  const size_t limit = size - 4;  // an opcode needs its four displacement bytes here
  size_t i = 0;
  while (i < limit) {
    if ((data[i] & 0xFE) != 0xE8) {
      ++i;
      continue;
    }
    const size_t gap = i - maskEnd;
    mask = gap >= 3 ? 0 : (mask << gap) & 7;

    // With an unconverted opcode just before, only a lone one is tolerated,
    // and only if the byte that would have been its displacement's high byte
    // (inside this displacement) does not look like one.
    bool convert = IsNearHighByte(data[i + 4]);
    unsigned h = 0;
    if (convert && mask != 0) {
      h = HighestBit(mask);
      convert = mask == (1u << h) && !IsNearHighByte(data[i + 3 - h]);
    }
    if (!convert) {
      mask = ((mask << 1) & 7) | 1;
      maskEnd = ++i;
      continue;
    }

    const uint32_t next = position + static_cast<uint32_t>(i) + 5;
    uint32_t value = LoadLe32(data + i + 1);
    uint32_t target;
    for (;;) {
      target = kEncode ? value + next : value - next;
      // A result with a near-looking byte where the earlier opcode's high
      // byte lies would make the decoder choose differently: convert again
      // from the complement of the bits below that byte until it does not.
      if (mask == 0) break;
      const unsigned shift = 8 * (h + 1);
      if (!IsNearHighByte(static_cast<uint8_t>(target >> (24 - shift)))) break;
      value = target ^ ((1u << (32 - shift)) - 1);
    }
    data[i + 1] = static_cast<uint8_t>(target);
    data[i + 2] = static_cast<uint8_t>(target >> 8);
    data[i + 3] = static_cast<uint8_t>(target >> 16);
    data[i + 4] = (target >> 24) & 1 ? 0xFF : 0x00;
    i += 5;
    mask = 0;
    maskEnd = i;
  }
  const size_t gap = i - maskEnd;
  *state = gap >= 3 ? 0 : (mask << gap) & 7;
  return i;
}

} // namespace

size_t DecodeBranchX86(uint8_t *data, size_t size, uint32_t position, uint32_t *state) {
  return ConvertX86<false>(data, size, position, state);
}

size_t EncodeBranchX86(uint8_t *data, size_t size, uint32_t position, uint32_t *state) {
  return ConvertX86<true>(data, size, position, state);
}

} // namespace selvane::core
