// AES key expansion (FIPS-197), shared by the decryption and encryption
// schedules.
#include "codecs/core/AesBlockPaths.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core::aes {
namespace {

uint32_t SubWord(uint32_t w, const Tables &t) {
  return uint32_t{t.sbox[w & 0xFF]} | uint32_t{t.sbox[(w >> 8) & 0xFF]} << 8 |
         uint32_t{t.sbox[(w >> 16) & 0xFF]} << 16 | uint32_t{t.sbox[w >> 24]} << 24;
}

} // namespace

unsigned ExpandKey(const uint8_t *key, size_t keySize, uint32_t *w) {
  const Tables &t = GetTables();
  const unsigned nk = static_cast<unsigned>(keySize / 4);
  const unsigned rounds = nk + 6;
  const unsigned numWords = 4 * (rounds + 1);
  // Words pack key bytes little-endian, so RotWord is a right rotation and
  // the round constant goes into the low byte.
  for (unsigned i = 0; i < nk; ++i) w[i] = LoadLe32(key + 4 * i);
  uint8_t rcon = 1;
  for (unsigned i = nk; i < numWords; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubWord((temp >> 8) | (temp << 24), t) ^ rcon;
      rcon = static_cast<uint8_t>((rcon << 1) ^ ((rcon & 0x80) ? 0x1B : 0));
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp, t);
    }
    w[i] = w[i - nk] ^ temp;
  }
  return rounds;
}

} // namespace selvane::core::aes
