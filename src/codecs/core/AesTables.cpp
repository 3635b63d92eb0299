// The AES S-box, its inverse and the four decryption round tables, computed
// from the field arithmetic rather than typed in.
#include "codecs/core/AesBlockPaths.h"

namespace selvane::core::aes {
namespace {

constexpr uint8_t Rotl8(uint8_t x, unsigned n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
  }
  return product;
}

Tables MakeTables() {
  Tables t{};
  // p walks the multiplicative group by powers of 3 while q walks it by powers
  // of 3's inverse, so q is always p's inverse; the S-box is the affine map of
  // the inverse.
  uint8_t p = 1, q = 1;
  do {
    p = static_cast<uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
    q = static_cast<uint8_t>(q ^ (q << 1));
    q = static_cast<uint8_t>(q ^ (q << 2));
    q = static_cast<uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    t.sbox[p] = static_cast<uint8_t>(q ^ Rotl8(q, 1) ^ Rotl8(q, 2) ^ Rotl8(q, 3) ^ Rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  t.sbox[0] = 0x63;
  for (unsigned i = 0; i < 256; ++i) t.invSbox[t.sbox[i]] = static_cast<uint8_t>(i);

  // Entry x of table r is row r of InvMixColumns applied to InvSubBytes(x),
  // that is column r of the matrix scaled by InvS(x); tables 1 to 3 are
  // table 0 rotated by whole bytes.
  for (unsigned i = 0; i < 256; ++i) {
    const uint8_t s = t.invSbox[i];
    const uint32_t column = uint32_t{GfMul(s, 0x0E)} | uint32_t{GfMul(s, 0x09)} << 8 |
                            uint32_t{GfMul(s, 0x0D)} << 16 | uint32_t{GfMul(s, 0x0B)} << 24;
    t.decrypt[0][i] = column;
    for (unsigned r = 1; r < 4; ++r) t.decrypt[r][i] = (column << (8 * r)) | (column >> (32 - 8 * r));
  }
  return t;
}

} // namespace

// Computed on first use instead of stored in the program: a self-extractor's
// size counts, and the tables take microseconds to compute.
const Tables &GetTables() {
  static const Tables tables = MakeTables();
  return tables;
}

} // namespace selvane::core::aes
