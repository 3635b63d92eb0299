// Property parsing, password handling and key preparation of 7zAES.
#include "codecs/SevenZipAesCoder.h"

#include <cstring>

#include "codecs/AesCbcCoder.h"

namespace selvane::NCrypto::N7z {

// Turns coder properties and a password into an AES key and loads it with the IV into the AES
// filter. The setters only fill the shared key record and IV; Init does the costly work, so both
// must be set before it. The key comes from the decoder's own cache, then the process-wide one,
// and is derived only when both miss.
void CBase::PrepareKey() {
  platform::LockGuard lock(ProcessKeyCacheLock());
  DerivedKeyCache &processCache = ProcessKeyCache();
  if (ownCache_.FindAndUse(key_)) {
    processCache.Hold(key_);
    return;
  }
  const bool found = processCache.FindAndUse(key_);
  if (!found) key_.Derive();
  // Filling the own cache lets a later Init with the same key record take the early return above.
  ownCache_.InsertFront(key_);
  if (!found) processCache.Hold(key_);
}

HRESULT CBaseCoder::Init() {
  // Properties that were refused must not lead to an endless derivation.
  if (key_.costPower > kMaxCostPower && key_.costPower != DerivedKey::kNoHashCostPower) return kNotImpl;
  RINOK(GuardedCall([&] {
    PrepareKey();
    return kOk;
  }));
  CMyComPtr<ICryptoProperties> cipher;
  const HRESULT query = aesFilter_.QueryInterface(cipher);
  if (query != kOk) return query;
  if (!cipher) return kFail;
  RINOK(cipher->SetCipherKey(key_.key, DerivedKey::kKeySize));
  RINOK(cipher->SetCipherIv(iv_, kIvSize));
  return aesFilter_->Init();
}

HRESULT CBaseCoder::CryptoSetPassword(const uint8_t *data, uint32_t size) {
  return GuardedCall([&] {
    key_.password.assign(data, data + size);
    return kOk;
  });
}

CDecoder::CDecoder() { aesFilter_ = MakeObject<CAesCbcDecoder>(DerivedKey::kKeySize).get(); }

HRESULT CDecoder::SetDecoderProperties2(const uint8_t *data, uint32_t size) {
  key_.costPower = 0;
  key_.saltSize = 0;
  std::memset(key_.salt, 0, sizeof(key_.salt));
  std::memset(iv_, 0, sizeof(iv_));
  if (size == 0) return kOk;

  const uint8_t b0 = data[0];
  key_.costPower = b0 & 0x3F;
  // Any form, the short one-byte form included, may only name a supported cost.
  const HRESULT costResult =
      key_.costPower <= kMaxCostPower || key_.costPower == DerivedKey::kNoHashCostPower ? kOk : kNotImpl;
  if ((b0 & 0xC0) == 0) return size == 1 ? costResult : kInvalidArg;
  if (size < 2) return kInvalidArg;
  const uint8_t b1 = data[1];
  // Each size is a flag bit plus a nibble, so 0 to 16. For b0 = 0xD3, b1 = 0x7F: cost 19, salt 1 +
  // 7 = 8, IV 1 + 15 = 16, total size 26.
  const unsigned saltSize = ((b0 >> 7) & 1) + (b1 >> 4);
  const unsigned ivSize = ((b0 >> 6) & 1) + (b1 & 0x0F);
  if (size != 2 + saltSize + ivSize) return kInvalidArg;
  key_.saltSize = saltSize;
  std::memcpy(key_.salt, data + 2, saltSize);
  // A shorter IV keeps zeros in its tail from the memset above.
  std::memcpy(iv_, data + 2 + saltSize, ivSize);
  return costResult;
}

} // namespace selvane::NCrypto::N7z
