// The "ZSTD" method's decoder: hands the packed stream, one or more
// Zstandard frames, to the core decoder through the stream adapters.
#pragma once
#include <cstdint>
#include <memory>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/ZstdDecoder.h"

namespace selvane::NCompress::NZstd {

class CDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2, ICompressSetFinishMode,
                                      ICompressGetInStreamProcessedSize> {
public:
  // The whole input is decoded; `outSize`, when given, is the exact output
  // size (more is bad data; less is bad data as well).
  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  // Writers store the version and level of the encoder that made the stream
  // (commonly 5 bytes, 3 in older archives); a decoder needs none of it.
  HRESULT SetDecoderProperties2(const uint8_t *, uint32_t) override { return kOk; }
  HRESULT SetFinishMode(uint32_t finishMode) override {
    finishMode_ = finishMode != 0;
    return kOk;
  }
  HRESULT GetInStreamProcessedSize(uint64_t *value) override {
    *value = inProcessed_;
    return kOk;
  }

private:
  std::unique_ptr<core::ZstdDecoder> core_;
  uint64_t inProcessed_ = 0;
  bool finishMode_ = false;
};

} // namespace selvane::NCompress::NZstd
