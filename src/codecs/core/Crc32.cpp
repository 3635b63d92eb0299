// Slicing-by-8 CRC-32: eight 256-entry tables let the loop fold eight input
// bytes per step with independent lookups instead of one dependent lookup per
// byte.
#include "codecs/core/Crc32.h"

#include <array>

#include "codecs/core/ByteOrder.h"

namespace selvane::core {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// Table k maps a byte to its CRC contribution when k more zero bytes follow it.
Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t r = i;
    for (int b = 0; b < 8; b++) r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1)));
    t[0][i] = r;
  }
  for (size_t k = 1; k < 8; k++)
    for (uint32_t i = 0; i < 256; i++) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

// Computed on first use instead of stored in the program: a self-extractor's
// size counts, and the tables take microseconds to compute.
const Tables &GetTables() {
  static const Tables tables = MakeTables();
  return tables;
}

} // namespace

uint32_t Crc32Update(uint32_t crc, const void *data, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  const Tables &t = GetTables();
  uint32_t v = ~crc;
  for (; size != 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0; size--)
    v = (v >> 8) ^ t[0][(v ^ *p++) & 0xFF];
  for (; size >= 8; size -= 8, p += 8) {
    const uint32_t a = v ^ LoadLe32(p);
    const uint32_t b = LoadLe32(p + 4);
    v = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^
        t[4][a >> 24] ^ t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^
        t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
  }
  for (; size != 0; size--) v = (v >> 8) ^ t[0][(v ^ *p++) & 0xFF];
  return ~v;
}

uint32_t Crc32(const void *data, size_t size) { return Crc32Update(0, data, size); }

} // namespace selvane::core
