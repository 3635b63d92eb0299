// Building and the long-code path of the BZip2 Huffman tables.
#include "codecs/core/BZip2Huffman.h"

#include <cstring>

namespace selvane::core {

Status BZip2Huffman::Build(const uint8_t *lengths, unsigned count) {
  if (count > kMaxSymbols) return kStatusDataError;
  unsigned perLength[kMaxLength + 1] = {};
  for (unsigned s = 0; s < count; s++) {
    if (lengths[s] < 1 || lengths[s] > kMaxLength) return kStatusDataError;
    perLength[lengths[s]]++;
  }
  uint32_t code = 0;  // left-aligned to kMaxLength bits
  unsigned index = 0;
  for (unsigned len = 1; len <= kMaxLength; len++) {
    first_[len] = code;
    base_[len] = uint16_t(index);
    // A code of len bits takes 2^(20-len) left-aligned values: lengths 1, 2, 2 start at 0, 0x80000
    // and 0xC0000 and end at exactly 0x100000, a full set.
    code += perLength[len] << (kMaxLength - len);
    if (code > (1u << kMaxLength)) return kStatusDataError;  // oversubscribed
    limit_[len] = code;
    index += perLength[len];
  }
  unsigned next[kMaxLength + 1];
  for (unsigned len = 1; len <= kMaxLength; len++) next[len] = base_[len];
  for (unsigned s = 0; s < count; s++) sorted_[next[lengths[s]]++] = uint16_t(s);

  std::memset(fast_, 0, sizeof fast_);
  for (unsigned len = 1; len <= kFastBits; len++) {
    const unsigned shift = kMaxLength - kFastBits;
    for (unsigned k = 0; k < perLength[len]; k++) {
      // A short code owns every index it prefixes: in that example the first 2-bit code fills 512
      // to 767.
      const uint32_t start = (first_[len] >> shift) + (k << (kFastBits - len));
      // len is at least 1, so a filled entry is never 0.
      const uint16_t entry = uint16_t(sorted_[base_[len] + k] * 32 + len);
      for (uint32_t i = 0; i < (1u << (kFastBits - len)); i++) fast_[start + i] = entry;
    }
  }
  return kStatusOk;
}

uint32_t BZip2Huffman::DecodeLong(uint32_t bits) const {
  for (unsigned len = kFastBits + 1; len <= kMaxLength; len++) {
    // After a fast miss bits is at least limit_[kFastBits], and each limit is the next length's
    // first code, so the first limit above bits gives the length and the subtraction cannot wrap.
    if (bits < limit_[len]) {
      const uint32_t offset = (bits - first_[len]) >> (kMaxLength - len);
      return uint32_t(sorted_[base_[len] + offset]) * 32 + len;
    }
  }
  return 0;
}

} // namespace selvane::core
