// One BZip2 Huffman table: canonical codes of 1 to 20 bits (shorter codes
// first, equal lengths in symbol order) over at most 258 symbols. Codes up to
// kFastBits long decode with one lookup; longer ones by comparing the bits
// against each length's upper bound.
#pragma once
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class BZip2Huffman {
public:
  static constexpr unsigned kMaxLength = 20;
  static constexpr unsigned kMaxSymbols = 258;
  static constexpr unsigned kFastBits = 10;

  // kStatusDataError when the lengths ask for more codes than fit
  // (`lengths` are 1..kMaxLength). A set that leaves codes unused is taken;
  // decoding one of the unused codes fails.
  Status Build(const uint8_t *lengths, unsigned count);

  // Decodes the code at the top of `bits` (the next kMaxLength input bits,
  // first bit highest). Returns the symbol times 32 plus the code length, or
  // 0 for a code that no symbol has.
  uint32_t Decode(uint32_t bits) const {
    const uint16_t e = fast_[bits >> (kMaxLength - kFastBits)];
    return e != 0 ? e : DecodeLong(bits);
  }

private:
  uint32_t DecodeLong(uint32_t bits) const;

  uint16_t fast_[1u << kFastBits];   // symbol * 32 + length, 0 for longer codes
  uint32_t limit_[kMaxLength + 1];   // codes of length <= L lie below limit_[L] (left-aligned)
  uint32_t first_[kMaxLength + 1];   // left-aligned first code of length L
  uint16_t base_[kMaxLength + 1];    // index in sorted_ of the first symbol of length L
  uint16_t sorted_[kMaxSymbols];     // symbols by length, then value
};

} // namespace selvane::core
