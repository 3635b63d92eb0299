// AES CBC encryption with four forward round tables, one state column per
// 32-bit word, built once from the shared S-box.
#include "codecs/core/AesCbcEncoder.h"

#include <array>

#include "codecs/core/AesBlockPaths.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core {
namespace {

uint8_t Times2(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Entry x of table r is row r of MixColumns applied to SubBytes(x): the
// column (2, 1, 1, 3) scaled by S(x), rotated by r bytes.
using EncryptTables = std::array<std::array<uint32_t, 256>, 4>;

const EncryptTables &GetEncryptTables() {
  static const EncryptTables tables = [] {
    const aes::Tables &t = aes::GetTables();
    EncryptTables e{};
    for (unsigned i = 0; i < 256; ++i) {
      const uint8_t s = t.sbox[i];
      const uint8_t s2 = Times2(s);
      const uint32_t column = uint32_t{s2} | uint32_t{s} << 8 | uint32_t{s} << 16 | uint32_t(s2 ^ s) << 24;
      e[0][i] = column;
      for (unsigned r = 1; r < 4; ++r) e[r][i] = (column << (8 * r)) | (column >> (32 - 8 * r));
    }
    return e;
  }();
  return tables;
}

} // namespace

bool AesCbcEncoder::SetKey(const uint8_t *key, size_t keySize) {
  if (!aes::IsKeySize(keySize)) return false;
  rounds_ = aes::ExpandKey(key, keySize, roundKeys_);
  return true;
}

void AesCbcEncoder::SetIv(const uint8_t *iv) {
  for (unsigned c = 0; c < 4; ++c) chain_[c] = LoadLe32(iv + 4 * c);
}

size_t AesCbcEncoder::Encrypt(uint8_t *data, size_t size) {
  if (rounds_ == 0) return 0;
  const EncryptTables &e = GetEncryptTables();
  const auto &sbox = aes::GetTables().sbox;
  const size_t numBlocks = size / kAesBlockSize;
  for (size_t b = 0; b < numBlocks; ++b, data += kAesBlockSize) {
    const uint32_t *key = roundKeys_;
    uint32_t s[4];
    for (unsigned c = 0; c < 4; ++c) s[c] = LoadLe32(data + 4 * c) ^ chain_[c] ^ key[c];
    // ShiftRows moves row r of column c + r to column c.
    for (unsigned r = 1; r < rounds_; ++r) {
      key += 4;
      uint32_t next[4];
      for (unsigned c = 0; c < 4; ++c)
        next[c] = e[0][s[c] & 0xFF] ^ e[1][(s[(c + 1) & 3] >> 8) & 0xFF] ^ e[2][(s[(c + 2) & 3] >> 16) & 0xFF] ^
                  e[3][s[(c + 3) & 3] >> 24] ^ key[c];
      for (unsigned c = 0; c < 4; ++c) s[c] = next[c];
    }
    // The last round has no MixColumns: plain S-box lookups.
    key += 4;
    for (unsigned c = 0; c < 4; ++c) {
      chain_[c] = (uint32_t{sbox[s[c] & 0xFF]} | uint32_t{sbox[(s[(c + 1) & 3] >> 8) & 0xFF]} << 8 |
                   uint32_t{sbox[(s[(c + 2) & 3] >> 16) & 0xFF]} << 16 | uint32_t{sbox[s[(c + 3) & 3] >> 24]} << 24) ^
                  key[c];
    }
    for (unsigned c = 0; c < 4; ++c) StoreLe32(data + 4 * c, chain_[c]);
  }
  return numBlocks * kAesBlockSize;
}

} // namespace selvane::core
