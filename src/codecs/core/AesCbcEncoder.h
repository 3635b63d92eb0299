// AES encryption in CBC mode over whole 16-byte blocks, with the chaining
// value carried from call to call: the direction the build tool needs to
// write 7zAES folders. Portable table-driven code; CBC encryption is serial,
// and the tool spends its time compressing, not here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/AesCbcDecoder.h"

namespace selvane::core {

class AesCbcEncoder {
public:
  // Expands a 16-, 24- or 32-byte key; false for any other size.
  bool SetKey(const uint8_t *key, size_t keySize);
  void SetIv(const uint8_t *iv);
  // Encrypts the whole blocks of `data` in place and returns their byte count
  // (size rounded down to a multiple of 16). Without a key: 0.
  size_t Encrypt(uint8_t *data, size_t size);

private:
  uint32_t roundKeys_[4 * (kAesMaxRounds + 1)] = {};
  uint32_t chain_[4] = {};
  unsigned rounds_ = 0;
};

} // namespace selvane::core
