// AES decryption in CBC mode over whole 16-byte blocks, with the chaining
// value carried from call to call. Two block paths share one key schedule: a
// portable table-driven one and one using the processor's AES instructions,
// picked at run time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

constexpr size_t kAesBlockSize = 16;
constexpr unsigned kAesMaxRounds = 14;

// Which block path decrypts: the fastest the processor offers, the portable
// tables, or the processor's AES instructions.
enum class AesPath { kFastest, kPortable, kHardware };

// True when the processor executes the AES instructions.
bool AesHardwareAvailable();

// One block path: decrypts `numBlocks` blocks in place in CBC mode.
// `roundKeys` holds rounds + 1 keys of the equivalent inverse cipher in the
// order they are applied; `iv` is the chaining value and is left holding the
// last ciphertext block.
using AesBlockFunction = void (*)(const uint8_t *roundKeys, unsigned rounds, uint8_t *iv,
                                  uint8_t *data, size_t numBlocks);

class AesCbcDecoder {
public:
  AesCbcDecoder();

  // Switches the block path; false (and no change) when kHardware is asked
  // for on a processor without the AES instructions.
  bool UsePath(AesPath path);
  bool UsesHardware() const;

  // Expands a 16-, 24- or 32-byte key into the decryption schedule; false for
  // any other size (the previous key then stays).
  bool SetKey(const uint8_t *key, size_t keySize);
  bool HasKey() const { return rounds_ != 0; }
  // Restarts the chain: the next block is XORed with `iv` after decryption.
  void SetIv(const uint8_t *iv);

  // Decrypts the whole blocks of `data` in place and returns their byte count
  // (size rounded down to a multiple of 16); the trailing partial block is
  // untouched. Without a key nothing is decrypted and 0 is returned.
  size_t Decrypt(uint8_t *data, size_t size);

private:
  alignas(16) uint8_t iv_[kAesBlockSize];
  alignas(16) uint8_t roundKeys_[(kAesMaxRounds + 1) * kAesBlockSize];
  unsigned rounds_ = 0;
  AesBlockFunction decryptBlocks_;
};

} // namespace selvane::core
