// The two CBC block paths behind AesCbcDecoder and the tables the portable
// path and the key schedule share. Internal to the codec core.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "codecs/core/AesCbcDecoder.h"

namespace selvane::core::aes {

// S-box, inverse S-box and the four decryption round tables, built at compile
// time from the field arithmetic of GF(2^8) so no table is typed in by hand.
// Round-table words pack a state column little-endian: byte r is row r.
struct Tables {
  std::array<uint8_t, 256> sbox;
  std::array<uint8_t, 256> invSbox;
  std::array<std::array<uint32_t, 256>, 4> decrypt;
};
const Tables &GetTables();

// Round keys and states are handled as little-endian column words.
inline uint32_t LoadLe32(const uint8_t *p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void StoreLe32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline bool IsKeySize(size_t keySize) { return keySize == 16 || keySize == 24 || keySize == 32; }

// The cipher's key schedule: 4 * (rounds + 1) words in the order encryption
// applies them; returns the number of rounds. `keySize` must be a key size.
unsigned ExpandKey(const uint8_t *key, size_t keySize, uint32_t *words);

void DecryptBlocksPortable(const uint8_t *roundKeys, unsigned rounds, uint8_t *iv, uint8_t *data,
                           size_t numBlocks);

// Null when this build or this processor has no AES instructions.
AesBlockFunction HardwareBlockFunction();

} // namespace selvane::core::aes
