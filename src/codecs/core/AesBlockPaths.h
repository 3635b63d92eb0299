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

inline bool IsKeySize(size_t keySize) { return keySize == 16 || keySize == 24 || keySize == 32; }

// The cipher's key schedule: 4 * (rounds + 1) words in the order encryption
// applies them; returns the number of rounds. `keySize` must be a key size.
unsigned ExpandKey(const uint8_t *key, size_t keySize, uint32_t *words);

void DecryptBlocksPortable(const uint8_t *roundKeys, unsigned rounds, uint8_t *iv, uint8_t *data,
                           size_t numBlocks);

// Null when this build or this processor has no AES instructions.
AesBlockFunction HardwareBlockFunction();

} // namespace selvane::core::aes
