// The equivalent-inverse-cipher schedule that both block paths use, and the
// choice of block path.
#include "codecs/core/AesCbcDecoder.h"

#include <cstring>

#include "codecs/core/AesBlockPaths.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::core {
namespace {

// The decryption tables hold InvMixColumns(InvSubBytes(x)), so feeding them
// SubBytes(x) leaves InvMixColumns alone.
uint32_t InvMixColumn(uint32_t w, const aes::Tables &t) {
  return t.decrypt[0][t.sbox[w & 0xFF]] ^ t.decrypt[1][t.sbox[(w >> 8) & 0xFF]] ^
         t.decrypt[2][t.sbox[(w >> 16) & 0xFF]] ^ t.decrypt[3][t.sbox[w >> 24]];
}

} // namespace

bool AesHardwareAvailable() { return aes::HardwareBlockFunction() != nullptr; }

AesCbcDecoder::AesCbcDecoder() : iv_{}, roundKeys_{} { UsePath(AesPath::kFastest); }

bool AesCbcDecoder::UsePath(AesPath path) {
  const AesBlockFunction hardware = aes::HardwareBlockFunction();
  switch (path) {
  case AesPath::kPortable:
    decryptBlocks_ = aes::DecryptBlocksPortable;
    return true;
  case AesPath::kHardware:
    if (!hardware) return false;
    decryptBlocks_ = hardware;
    return true;
  case AesPath::kFastest:
    decryptBlocks_ = hardware ? hardware : aes::DecryptBlocksPortable;
    return true;
  }
  return false;
}

bool AesCbcDecoder::UsesHardware() const { return decryptBlocks_ != aes::DecryptBlocksPortable; }

bool AesCbcDecoder::SetKey(const uint8_t *key, size_t keySize) {
  if (!aes::IsKeySize(keySize)) return false;
  const aes::Tables &t = aes::GetTables();
  uint32_t w[4 * (kAesMaxRounds + 1)];
  const unsigned rounds = aes::ExpandKey(key, keySize, w);

  // Equivalent inverse cipher: the round keys in reverse order with the inner
  // ones passed through InvMixColumns, which is also the schedule that the
  // processor's AESDEC instruction expects.
  for (unsigned r = 0; r <= rounds; ++r) {
    for (unsigned c = 0; c < 4; ++c) {
      uint32_t k = w[4 * (rounds - r) + c];
      if (r != 0 && r != rounds) k = InvMixColumn(k, t);
      StoreLe32(roundKeys_ + kAesBlockSize * r + 4 * c, k);
    }
  }
  rounds_ = rounds;
  return true;
}

void AesCbcDecoder::SetIv(const uint8_t *iv) { std::memcpy(iv_, iv, kAesBlockSize); }

size_t AesCbcDecoder::Decrypt(uint8_t *data, size_t size) {
  if (rounds_ == 0) return 0;
  const size_t numBlocks = size / kAesBlockSize;
  if (numBlocks != 0) decryptBlocks_(roundKeys_, rounds_, iv_, data, numBlocks);
  return numBlocks * kAesBlockSize;
}

} // namespace selvane::core
