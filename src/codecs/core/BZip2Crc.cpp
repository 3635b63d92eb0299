// Slicing-by-4 for the most-significant-bit-first CRC: four tables let one
// step fold four input bytes with independent lookups.
#include "codecs/core/BZip2Crc.h"

#include <array>

#include "codecs/core/ByteOrder.h"

namespace selvane::core {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 4>;

// Table k maps a byte to its contribution when k more zero bytes follow it.
Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t r = i << 24;
    for (int b = 0; b < 8; b++) r = (r << 1) ^ (0x04C11DB7u & (0u - (r >> 31)));
    t[0][i] = r;
  }
  for (size_t k = 1; k < 4; k++)
    for (uint32_t i = 0; i < 256; i++) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

// Computed on first use instead of stored in the program: a self-extractor's
// size counts, and the tables take microseconds to compute.
const Tables &GetTables() {
  static const Tables tables = MakeTables();
  return tables;
}

} // namespace

uint32_t BZip2CrcUpdate(uint32_t crc, const uint8_t *data, size_t size) {
  const Tables &t = GetTables();
  uint32_t v = ~crc;
  for (; size >= 4; size -= 4, data += 4) {
    const uint32_t a = v ^ LoadBe32(data);
    v = t[3][a >> 24] ^ t[2][(a >> 16) & 0xFF] ^ t[1][(a >> 8) & 0xFF] ^ t[0][a & 0xFF];
  }
  for (; size != 0; size--) v = (v << 8) ^ t[0][(v >> 24) ^ *data++];
  return ~v;
}

} // namespace selvane::core
