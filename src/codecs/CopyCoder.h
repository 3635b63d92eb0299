// The "Copy" method: stored data passed through unchanged.
#pragma once
#include "codecs/AlignedMidBuffer.h"
#include "codecs/CodecInterfaces.h"

namespace selvane::NCompress {

class CCopyCoder : public CMyUnknownImp<ICompressCoder, ICompressSetInStream, ISequentialInStream,
                                        ICompressSetFinishMode, ICompressGetInStreamProcessedSize> {
public:
  static constexpr uint32_t kBufSize = 0x20000;

  // Copies until the input ends or `outSize` bytes are out; without an
  // output stream it only counts. The input size is not used.
  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  // Stream mode: reads pass straight through from the held stream.
  HRESULT SetInStream(ISequentialInStream *stream) override;
  HRESULT DetachInStream() override;
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;

  // Stored data has no end marker to check.
  HRESULT SetFinishMode(uint32_t) override { return kOk; }
  HRESULT GetInStreamProcessedSize(uint64_t *value) override {
    *value = total_;
    return kOk;
  }

private:
  CAlignedMidBuffer buffer_;
  uint64_t total_ = 0;
  CMyComPtr<ISequentialInStream> inStream_;
};

} // namespace selvane::NCompress
