// The "BZip2" method's decoder: hands the packed stream (one or more BZip2
// streams) to the core's BZip2 decoder through the stream adapters, with the
// folder's thread count and memory limit.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/BZip2Decoder.h"

namespace selvane::NCompress::NBZip2 {

class CDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetFinishMode, ICompressGetInStreamProcessedSize,
                                      ICompressSetCoderMt, ICompressSetMemLimit> {
public:
  static constexpr uint64_t kDefaultMemLimit = 0x40000000;

  // The method has no properties. With the finish mode set, the output must
  // end at outSize and the input with the last stream.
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
  HRESULT SetCoderThreads(uint32_t numThreads) override {
    numThreads_ = numThreads;
    return kOk;
  }
  HRESULT SetMemLimit(uint64_t limit) override {
    memLimit_ = limit;
    return kOk;
  }

private:
  core::BZip2Decoder core_;
  uint64_t inProcessed_ = 0;
  bool finishMode_ = false;
  uint32_t numThreads_ = 1;
  uint64_t memLimit_ = kDefaultMemLimit;
};

} // namespace selvane::NCompress::NBZip2
