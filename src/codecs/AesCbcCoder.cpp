// Key, IV and block handling of the AES-CBC filter.
#include "codecs/AesCbcCoder.h"

namespace selvane::NCrypto {

HRESULT CAesCbcCoder::Init() {
  if (!keySet_) return kFail;
  aes_.SetIv(iv_);
  return kOk;
}

uint32_t CAesCbcCoder::Filter(uint8_t *data, uint32_t size) {
  if (!keySet_ || size == 0) return 0;
  if (size < core::kAesBlockSize) return core::kAesBlockSize;
  return static_cast<uint32_t>(aes_.Decrypt(data, size));
}

HRESULT CAesCbcCoder::SetCipherKey(const uint8_t *data, uint32_t size) {
  // Within 16 to 32, divisibility by 8 leaves just 16, 24 and 32; a nonzero `keySize_` narrows
  // that to one size.
  if (size % 8 != 0 || size < 16 || size > 32 || (keySize_ != 0 && size != keySize_)) return kInvalidArg;
  if (!aes_.SetKey(data, size)) return kInvalidArg;
  keySet_ = true;
  return kOk;
}

HRESULT CAesCbcCoder::SetCipherIv(const uint8_t *data, uint32_t size) {
  if (size != core::kAesBlockSize) return kInvalidArg;
  // The copy lets Init reload the starting IV later, after decryption has moved the chain inside
  // `aes_` onward.
  for (uint32_t i = 0; i < size; ++i) iv_[i] = data[i];
  aes_.SetIv(iv_);
  return kOk;
}

} // namespace selvane::NCrypto
