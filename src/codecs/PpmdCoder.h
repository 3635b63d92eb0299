// The "PPMD" method's decoder: the core PPMd variant H model and 7z range
// decoder over a buffered byte input, decoding in 1 MiB output blocks.
#pragma once
#include <cstdint>

#include "codecs/AlignedMidBuffer.h"
#include "codecs/ByteInputAdapter.h"
#include "codecs/CodecInterfaces.h"
#include "codecs/core/Ppmd7Model.h"
#include "codecs/core/Ppmd7RangeDecoder.h"

namespace selvane::NCompress::NPpmd {

class CDecoder : public CMyUnknownImp<ICompressCoder, ICompressSetDecoderProperties2,
                                      ICompressGetInStreamProcessedSize> {
public:
  static constexpr uint32_t kBufSize = 0x100000;
  static constexpr uint32_t kMinMemSize = 0x800;
  static constexpr uint32_t kMaxMemSize = 0xFFFFFFDB;

  // The input size is not used: the stream ends with its end mark, at the
  // output size, or where the input runs out (bad data).
  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  // Order (byte 0) and model memory size (bytes 1..4, little-endian); the
  // model memory and the input buffer are allocated here.
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override;
  HRESULT GetInStreamProcessedSize(uint64_t *value) override {
    *value = input_.Processed();
    return kOk;
  }

  // Starts a new stream of at most `outSize` bytes (null: until the end mark).
  void SetOutStreamSize(const uint64_t *outSize);

private:
  enum class State { kNeedsInit, kNormal, kFinished, kError };

  // Decodes at most `size` bytes into the output buffer; `*produced` gets
  // the count even when the block fails.
  HRESULT CodeBlock(uint32_t size, uint32_t *produced);

  CAlignedMidBuffer outBuf_;
  uint8_t order_ = 0;
  ByteInputAdapter input_;
  core::Ppmd7Model model_;
  core::Ppmd7RangeDecoder rangeDecoder_{input_};
  bool outSizeDefined_ = false;
  uint64_t outSize_ = 0;
  uint64_t processed_ = 0;
  State state_ = State::kNeedsInit;
};

} // namespace selvane::NCompress::NPpmd
