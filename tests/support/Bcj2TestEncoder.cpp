// Test-only BCJ2 encoder (see the header). For every branch opcode (E8, E9,
// or 0F 80..8F after a plain 0F) one decision is range-coded; a converted
// branch moves its absolute target, big-endian, to the call stream (E8) or
// the jump stream (others) and drops its four bytes from the main stream.
#include "Bcj2TestEncoder.h"

#include "RangeEncoder.h"

namespace selvane::test {

std::vector<uint8_t> &Bcj2Streams::operator[](unsigned stream) {
  switch (stream) {
  case 0: return main;
  case 1: return call;
  case 2: return jump;
  default: return rangeCoded;
  }
}

Bcj2Streams Bcj2Encode(const std::vector<uint8_t> &code, const Bcj2ConvertRule &convert) {
  Bcj2Streams streams;
  build::RangeEncoder rc(streams.rangeCoded);
  uint16_t probs[2 + 256];
  for (uint16_t &p : probs) p = build::RangeEncoder::kProbInit;

  uint8_t prev = 0;
  size_t i = 0;
  while (i < code.size()) {
    const uint8_t b = code[i];
    streams.main.push_back(b);
    const bool isBranch = (b & 0xFE) == 0xE8 || (prev == 0x0F && (b & 0xF0) == 0x80);
    if (!isBranch) {
      prev = b;
      ++i;
      continue;
    }
    uint16_t &prob = probs[b == 0xE8 ? 2 + prev : (b == 0xE9 ? 1 : 0)];
    if (i + 5 <= code.size()) {
      const uint32_t relative = uint32_t{code[i + 1]} | uint32_t{code[i + 2]} << 8 | uint32_t{code[i + 3]} << 16 |
                                uint32_t{code[i + 4]} << 24;
      const uint32_t target = relative + static_cast<uint32_t>(i + 5);
      if (convert(i, target)) {
        rc.EncodeBit(prob, true);
        std::vector<uint8_t> &out = b == 0xE8 ? streams.call : streams.jump;
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(target >> shift));
        prev = code[i + 4];
        i += 5;
        continue;
      }
    }
    rc.EncodeBit(prob, false);
    prev = b;
    ++i;
  }
  rc.Flush();
  return streams;
}

} // namespace selvane::test
