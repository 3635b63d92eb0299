// The "7zAES" method: AES-256-CBC decryption of a folder's packed data with
// a key derived from the password (and cached), as an in-place filter.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"
#include "codecs/DerivedKeyCache.h"

namespace selvane::NCrypto::N7z {

// The key record being used, the decoder's own key cache and the IV.
class CBase {
public:
  static constexpr unsigned kIvSize = 16;
  static constexpr unsigned kMaxCostPower = 24;

protected:
  // Finds the current key in the caches or derives it, all under the
  // process-wide lock (so concurrent coders derive a shared key only once).
  void PrepareKey();

  DerivedKey key_;
  DerivedKeyCache ownCache_{DerivedKeyCache::kDecoderLimit};
  uint8_t iv_[kIvSize] = {};
};

// The filter face: password in, AES filter behind. The interface list is
// complete here, in answering order; the property parsing is the decoder's.
class CBaseCoder : public CMyUnknownImp<ICompressFilter, ICryptoSetPassword, ICompressSetDecoderProperties2>,
                   public CBase {
public:
  // Prepares the key and hands key and IV to the AES filter, restarting its chain.
  HRESULT Init() override;
  uint32_t Filter(uint8_t *data, uint32_t size) override { return aesFilter_->Filter(data, size); }
  // The password bytes (UTF-16LE), kept for the next key preparation.
  HRESULT CryptoSetPassword(const uint8_t *data, uint32_t size) override;

protected:
  CMyComPtr<ICompressFilter> aesFilter_;
};

class CDecoder final : public CBaseCoder {
public:
  CDecoder();
  // Cost power, salt and IV. E_INVALIDARG for a malformed layout, E_NOTIMPL
  // for a cost power of 25 to 62.
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override;
};

} // namespace selvane::NCrypto::N7z
