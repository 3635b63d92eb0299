// Property checks, block decoding and the end rules of the PPMd decoder.
#include "codecs/PpmdCoder.h"

#include <algorithm>

#include "codecs/core/ByteOrder.h"
#include "codecs/core/Ppmd7Decoder.h"

namespace selvane::NCompress::NPpmd {

HRESULT CDecoder::SetDecoderProperties2(const uint8_t *data, uint32_t size) {
  if (size < 5) return kInvalidArg;
  const unsigned order = data[0];
  const uint32_t memSize = core::LoadLe32(data + 1);
  if (order < core::Ppmd7Model::kMinOrder || order > core::Ppmd7Model::kMaxOrder || memSize < kMinMemSize ||
      memSize > kMaxMemSize)
    return kNotImpl;
  order_ = static_cast<uint8_t>(order);
  if (!input_.Alloc(kBufSize)) return kOutOfMemory;
  if (model_.Allocate(memSize) != core::kStatusOk) return kOutOfMemory;
  return kOk;
}

void CDecoder::SetOutStreamSize(const uint64_t *outSize) {
  outSizeDefined_ = outSize != nullptr;
  outSize_ = outSize ? *outSize : 0;
  processed_ = 0;
  state_ = State::kNeedsInit;
}

HRESULT CDecoder::CodeBlock(uint32_t size, uint32_t *produced) {
  *produced = 0;
  if (state_ == State::kFinished) return kOk;
  if (state_ == State::kError) return kFalse;
  if (state_ == State::kNeedsInit) {
    // The input adapter was bound and reset by Code; the range decoder reads
    // its start bytes even when no output is wanted.
    if (!rangeDecoder_.Init()) {
      state_ = State::kError;
      return kFalse;
    }
    state_ = State::kNormal;
    if (model_.Init(order_) != core::kStatusOk) {
      state_ = State::kError;
      return kFalse;
    }
  }
  if (outSizeDefined_) size = static_cast<uint32_t>(std::min<uint64_t>(size, outSize_ - processed_));

  // The whole block in one call: the symbol loop runs inside the codec core,
  // without a call and a check of the input per symbol here. A symbol decoded
  // after the input ran out came from filler bytes and is dropped.
  int symbol = 0;
  const auto n = static_cast<uint32_t>(
      core::Ppmd7DecodeBlock(model_, rangeDecoder_, outBuf_.Buffer(), size, input_.Extra(), &symbol));
  *produced = n;
  processed_ += n;

  if (input_.Extra()) {
    // A plain end of input surfaces as bad data at the next block.
    state_ = State::kError;
    return input_.LastResult();
  }
  if (symbol < 0) state_ = symbol == core::kPpmd7EndMark ? State::kFinished : State::kError;
  return kOk;
}

HRESULT CDecoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *,
                       const uint64_t *outSize, ICompressProgressInfo *progress) {
  // Without accepted properties there is no model to decode with.
  if (!model_.IsAllocated()) return kInvalidArg;
  if (!outBuf_.Buffer() && !outBuf_.AllocBuffer(kBufSize)) return kOutOfMemory;
  input_.Init(inStream);
  SetOutStreamSize(outSize);
  for (;;) {
    uint32_t produced = 0;
    const HRESULT blockRes = CodeBlock(kBufSize, &produced);
    RINOK(WriteFully(outStream, outBuf_.Buffer(), produced));
    RINOK(blockRes);
    if (state_ == State::kFinished) return kOk;
    if (progress) {
      const uint64_t inDone = input_.Processed();
      RINOK(progress->ReportRatio(&inDone, &processed_));
    }
    // Output size reached, unless the input ran out while the range decoder
    // was still reading its start bytes.
    if (outSizeDefined_ && processed_ >= outSize_) return state_ == State::kError ? kFalse : kOk;
  }
}

} // namespace selvane::NCompress::NPpmd
