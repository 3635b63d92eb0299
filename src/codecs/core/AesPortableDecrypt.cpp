// The portable AES block path: CBC decryption with four 256-entry round
// tables, one state column per 32-bit word.
#include "codecs/core/AesBlockPaths.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core::aes {
void DecryptBlocksPortable(const uint8_t *roundKeys, unsigned rounds, uint8_t *iv, uint8_t *data,
                           size_t numBlocks) {
  const Tables &t = GetTables();
  const auto &d0 = t.decrypt[0];
  const auto &d1 = t.decrypt[1];
  const auto &d2 = t.decrypt[2];
  const auto &d3 = t.decrypt[3];
  const auto &inv = t.invSbox;

  uint32_t chain[4];
  for (unsigned c = 0; c < 4; ++c) chain[c] = LoadLe32(iv + 4 * c);

  for (; numBlocks != 0; --numBlocks, data += kAesBlockSize) {
    uint32_t cipher[4];
    for (unsigned c = 0; c < 4; ++c) cipher[c] = LoadLe32(data + 4 * c);
    const uint8_t *key = roundKeys;
    uint32_t s0 = cipher[0] ^ LoadLe32(key);
    uint32_t s1 = cipher[1] ^ LoadLe32(key + 4);
    uint32_t s2 = cipher[2] ^ LoadLe32(key + 8);
    uint32_t s3 = cipher[3] ^ LoadLe32(key + 12);

    // InvShiftRows moves row r of column c to column c + r, so output column
    // c takes row r from input column c - r.
    for (unsigned r = 1; r < rounds; ++r) {
      key += kAesBlockSize;
      const uint32_t t0 = d0[s0 & 0xFF] ^ d1[(s3 >> 8) & 0xFF] ^ d2[(s2 >> 16) & 0xFF] ^ d3[s1 >> 24] ^ LoadLe32(key);
      const uint32_t t1 = d0[s1 & 0xFF] ^ d1[(s0 >> 8) & 0xFF] ^ d2[(s3 >> 16) & 0xFF] ^ d3[s2 >> 24] ^ LoadLe32(key + 4);
      const uint32_t t2 = d0[s2 & 0xFF] ^ d1[(s1 >> 8) & 0xFF] ^ d2[(s0 >> 16) & 0xFF] ^ d3[s3 >> 24] ^ LoadLe32(key + 8);
      const uint32_t t3 = d0[s3 & 0xFF] ^ d1[(s2 >> 8) & 0xFF] ^ d2[(s1 >> 16) & 0xFF] ^ d3[s0 >> 24] ^ LoadLe32(key + 12);
      s0 = t0;
      s1 = t1;
      s2 = t2;
      s3 = t3;
    }

    // The last round has no InvMixColumns: plain inverse S-box lookups.
    key += kAesBlockSize;
    const uint32_t s[4] = {s0, s1, s2, s3};
    for (unsigned c = 0; c < 4; ++c) {
      const uint32_t column = uint32_t{inv[s[c] & 0xFF]} | uint32_t{inv[(s[(c + 3) & 3] >> 8) & 0xFF]} << 8 |
                              uint32_t{inv[(s[(c + 2) & 3] >> 16) & 0xFF]} << 16 |
                              uint32_t{inv[s[(c + 1) & 3] >> 24]} << 24;
      StoreLe32(data + 4 * c, column ^ LoadLe32(key + 4 * c) ^ chain[c]);
      chain[c] = cipher[c];
    }
  }
  for (unsigned c = 0; c < 4; ++c) StoreLe32(iv + 4 * c, chain[c]);
}

} // namespace selvane::core::aes
