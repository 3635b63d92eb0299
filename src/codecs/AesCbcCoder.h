// AES-CBC as an in-place filter: the key and IV come through
// ICryptoProperties, each Init restarts the chain at the IV, and Filter
// decrypts whole 16-byte blocks with the core's fastest block path.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/AesCbcDecoder.h"

namespace selvane::NCrypto {

class CAesCbcCoder : public CMyUnknownImp<ICompressFilter, ICryptoProperties> {
public:
  // `keySize` 0 accepts 16-, 24- and 32-byte keys; otherwise only that size.
  explicit CAesCbcCoder(uint32_t keySize) : keySize_(keySize) {}

  // E_FAIL until a key was set.
  HRESULT Init() override;
  // 0 without a key or data; 16 when less than a block is offered (the
  // caller must supply a whole block); else the bytes of the whole blocks.
  uint32_t Filter(uint8_t *data, uint32_t size) override;

  HRESULT SetCipherKey(const uint8_t *data, uint32_t size) override;
  HRESULT SetCipherIv(const uint8_t *data, uint32_t size) override;

private:
  const uint32_t keySize_;
  bool keySet_ = false;
  uint8_t iv_[core::kAesBlockSize] = {};
  core::AesCbcDecoder aes_;
};

// The decrypting direction, the only one this program has.
class CAesCbcDecoder final : public CAesCbcCoder {
public:
  explicit CAesCbcDecoder(uint32_t keySize) : CAesCbcCoder(keySize) {}
};

} // namespace selvane::NCrypto
