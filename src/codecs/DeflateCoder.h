// The "Deflate" and "Deflate64" methods' decoder: the core Deflate decoder
// between the stream adapters. No properties; the variant is fixed at
// creation.
#pragma once
#include <cstdint>
#include <memory>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/DeflateDecoder.h"

namespace selvane::NCompress::NDeflate {

class CDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetFinishMode, ICompressGetInStreamProcessedSize> {
public:
  explicit CDecoder(core::DeflateVariant variant) : variant_(variant) {}

  // `inSize` is not used: the stream ends with its final block. `outSize`
  // bounds the output; in finish mode the stream must end exactly there.
  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  HRESULT SetFinishMode(uint32_t finishMode) override {
    finishMode_ = finishMode != 0;
    return kOk;
  }
  HRESULT GetInStreamProcessedSize(uint64_t *value) override {
    *value = inProcessed_;
    return kOk;
  }

private:
  const core::DeflateVariant variant_;
  std::unique_ptr<core::DeflateDecoder> core_;
  bool finishMode_ = false;
  uint64_t inProcessed_ = 0;
};

// Create functions of the two rows.
template <core::DeflateVariant Variant>
IUnknown *CreateDecoder() {
  return static_cast<ICompressCoder *>(new CDecoder(Variant));
}

} // namespace selvane::NCompress::NDeflate
