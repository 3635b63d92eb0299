// The "LZMA" method's decoder: drives the core LZMA decoder through its
// dictionary window, reading the packed stream in blocks and writing output
// straight out of the window, and judges how the stream ended.
#pragma once
#include <cstdint>
#include <memory>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/LzmaDecoder.h"

namespace selvane::NCompress::NLzma {

class CDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2, ICompressSetFinishMode,
                                      ICompressGetInStreamProcessedSize, ICompressSetBufSize> {
public:
  static constexpr uint32_t kDefaultBufSize = 0x100000;

  // `inSize` is checked against the bytes consumed only in finish mode;
  // `outSize` bounds the output (and, in finish mode, must be met exactly).
  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  // The 5 LZMA property bytes, checked and kept; the window and model are
  // allocated by Code, the window no larger than the output size.
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override;
  HRESULT SetFinishMode(uint32_t finishMode) override {
    finishStream_ = finishMode != 0;
    return kOk;
  }
  HRESULT GetInStreamProcessedSize(uint64_t *value) override {
    *value = inProcessed_;
    return kOk;
  }
  // The input buffer size takes effect at the next SetDecoderProperties2, the
  // output step at once.
  HRESULT SetInBufSize(uint32_t streamIndex, uint32_t size) override;
  HRESULT SetOutBufSize(uint32_t streamIndex, uint32_t size) override;

  // Starts a new stream of at most `outSize` bytes (null: unknown).
  void SetOutStreamSize(const uint64_t *outSize);

private:
  struct PlainFreer {
    void operator()(uint8_t *p) const { core::PlainFree(p); }
  };

  HRESULT DecodeLoop(ISequentialInStream *inStream, ISequentialOutStream *outStream,
                     ICompressProgressInfo *progress);

  std::unique_ptr<uint8_t, PlainFreer> inBuf_;
  uint32_t inBufSize_ = 0;
  uint32_t inBufSizeRequested_ = kDefaultBufSize;
  uint32_t outStep_ = kDefaultBufSize;
  uint32_t inPos_ = 0;
  uint32_t inLim_ = 0;
  uint64_t inProcessed_ = 0;
  bool outSizeDefined_ = false;
  uint64_t outSize_ = 0;
  uint64_t outProcessed_ = 0;
  core::LzmaStatus lastStatus_ = core::kLzmaStatusNotSpecified;
  bool finishStream_ = false;
  bool propsSet_ = false;
  uint8_t props_[core::kLzmaPropsSize] = {};
  core::LzmaDecoder state_;
};

} // namespace selvane::NCompress::NLzma
