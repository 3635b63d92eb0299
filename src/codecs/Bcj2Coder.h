// The "BCJ2" method's decoder: refills the core BCJ2 decoder's four input
// buffers (call and jump targets only in whole 32-bit units), drains its
// output buffer, and checks how the streams ended.
#pragma once
#include <cstdint>

#include "codecs/AlignedMidBuffer.h"
#include "codecs/CodecInterfaces.h"
#include "codecs/core/Bcj2Decoder.h"
#include "codecs/core/CoreTypes.h"

namespace selvane::NCompress::NBcj2 {

// The five buffers: four inputs (main, call, jump, range-coded), then the output.
class CBaseCoder {
public:
  static constexpr unsigned kNumBuffers = core::kBcj2NumStreams + 1;
  static constexpr unsigned kOutBuffer = core::kBcj2NumStreams;
  static constexpr uint32_t kDefaultBufSize = 0x40000;

  CBaseCoder() {
    for (uint32_t &size : requestedSizes_) size = kDefaultBufSize;
  }

protected:
  // Sizes every buffer as requested (at least 1 byte), keeping those that fit.
  bool AllocBuffers();

  CAlignedMidBuffer buffers_[kNumBuffers];
  uint32_t requestedSizes_[kNumBuffers];
};

class CDecoder : public CMyUnknownImp<ICompressCoder2, ICompressSetFinishMode, ICompressGetInStreamProcessedSize2,
                                      ICompressSetInStream2, ISequentialInStream, ICompressSetOutStreamSize,
                                      ICompressSetBufSize>,
                 public CBaseCoder {
public:
  static constexpr uint32_t kProgressStep = 0x400000;

  // Four inputs, one output. In finish mode the streams must end where the
  // decoded code ends, and inputs with a given size must be used exactly.
  HRESULT Code(ISequentialInStream *const *inStreams, const uint64_t *const *inSizes, uint32_t numInStreams,
               ISequentialOutStream *const *outStreams, const uint64_t *const *outSizes, uint32_t numOutStreams,
               ICompressProgressInfo *progress) override;

  HRESULT SetFinishMode(uint32_t finishMode) override {
    finishMode_ = finishMode != 0;
    return kOk;
  }
  HRESULT GetInStreamProcessedSize2(uint32_t streamIndex, uint64_t *value) override;
  HRESULT SetInBufSize(uint32_t streamIndex, uint32_t size) override;
  HRESULT SetOutBufSize(uint32_t streamIndex, uint32_t size) override;

  // Stream mode: the streams and the size are held, but reading the decoder
  // as a stream is not offered (the mixer only ever calls Code).
  HRESULT SetInStream2(uint32_t streamIndex, ISequentialInStream *stream) override;
  HRESULT DetachInStream2(uint32_t streamIndex) override;
  HRESULT SetOutStreamSize(const uint64_t *outSize) override;
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;

private:
  // Bytes of stream `s` that were read but not yet used by the core.
  uint64_t Unconsumed(unsigned s) const { return core_.InputLeft(s) + extraBytes_[s]; }
  // Refills input `s` for the core. False to leave the coding loop, with
  // `*result` set when the stream failed or ended inside a 32-bit unit.
  bool RefillInput(ISequentialInStream *stream, unsigned s, HRESULT *result);

  core::Bcj2Decoder core_;
  uint32_t extraBytes_[core::kBcj2NumStreams] = {};
  uint64_t bytesRead_[core::kBcj2NumStreams] = {};
  HRESULT readResults_[core::kBcj2NumStreams] = {};
  bool finishMode_ = false;

  CMyComPtr<ISequentialInStream> inStreams_[core::kBcj2NumStreams];
  bool outSizeDefined_ = false;
  uint64_t outSize_ = 0;
};

} // namespace selvane::NCompress::NBcj2
