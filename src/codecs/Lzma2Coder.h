// The "LZMA2" method's decoder: plans the threads from the dictionary size
// and the memory limit, and hands the stream to the core's multi-threaded
// LZMA2 decoder through the stream adapters.
#pragma once
#include <cstdint>
#include <memory>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/Lzma2MtDecoder.h"

namespace selvane::NCompress::NLzma2 {

class CDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2, ICompressSetFinishMode,
                                      ICompressGetInStreamProcessedSize, ICompressSetBufSize, ICompressSetCoderMt,
                                      ICompressSetMemLimit> {
public:
  static constexpr uint32_t kDefaultBufSize = 0x100000;
  static constexpr uint64_t kDefaultMemLimit = 0x40000000;

  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  // One byte, the dictionary size code (0..40).
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override;
  HRESULT SetFinishMode(uint32_t finishMode) override {
    finishMode_ = finishMode != 0;
    return kOk;
  }
  HRESULT GetInStreamProcessedSize(uint64_t *value) override {
    *value = inProcessed_;
    return kOk;
  }
  HRESULT SetInBufSize(uint32_t streamIndex, uint32_t size) override;
  HRESULT SetOutBufSize(uint32_t streamIndex, uint32_t size) override;
  HRESULT SetCoderThreads(uint32_t numThreads) override {
    numThreads_ = numThreads;
    return kOk;
  }
  HRESULT SetMemLimit(uint64_t limit) override {
    memLimit_ = limit;
    return kOk;
  }

  // The threads the next Code would plan: 1 when the memory limit or a
  // dictionary too large for a 32-bit block size rules out more.
  uint32_t PlannedThreads() const;

private:
  std::unique_ptr<core::Lzma2MtDecoder> core_;
  uint64_t inProcessed_ = 0;
  uint8_t prop_ = 0xFF;  // invalid until set, so coding without properties fails
  bool finishMode_ = false;
  uint32_t inBufSize_ = kDefaultBufSize;
  uint32_t outStep_ = kDefaultBufSize;
  bool tryMt_ = true;
  uint32_t numThreads_ = 1;
  uint64_t memLimit_ = kDefaultMemLimit;
};

} // namespace selvane::NCompress::NLzma2
