// The LZMA decoder's read-decode-write loop and its end-of-stream rules.
#include "codecs/LzmaCoder.h"

#include <algorithm>

#include "codecs/CoreStatus.h"

namespace selvane::NCompress::NLzma {

HRESULT CDecoder::SetDecoderProperties2(const uint8_t *data, uint32_t size) {
  // The window is sized in Code, where the output size is known; here the
  // properties are only checked and kept.
  core::LzmaProps parsed;
  RINOK(ResultFromCoreStatus(core::ParseLzmaProps(data, size, &parsed)));
  std::copy_n(data, core::kLzmaPropsSize, props_);
  propsSet_ = true;
  if (!inBuf_ || inBufSize_ != inBufSizeRequested_) {
    inBuf_.reset();
    inBufSize_ = 0;
    inBuf_.reset(static_cast<uint8_t *>(core::PlainAlloc(std::max<uint32_t>(inBufSizeRequested_, 1))));
    if (!inBuf_) return kOutOfMemory;
    inBufSize_ = std::max<uint32_t>(inBufSizeRequested_, 1);
  }
  return kOk;
}

HRESULT CDecoder::SetInBufSize(uint32_t, uint32_t size) {
  inBufSizeRequested_ = size;
  return kOk;
}

HRESULT CDecoder::SetOutBufSize(uint32_t, uint32_t size) {
  outStep_ = size;
  return kOk;
}

void CDecoder::SetOutStreamSize(const uint64_t *outSize) {
  inPos_ = inLim_ = 0;
  inProcessed_ = 0;
  outSizeDefined_ = outSize != nullptr;
  outSize_ = outSize ? *outSize : 0;
  outProcessed_ = 0;
  lastStatus_ = core::kLzmaStatusNotSpecified;
  state_.Init();
}

HRESULT CDecoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
                       const uint64_t *outSize, ICompressProgressInfo *progress) {
  if (!inBuf_) return kInvalidArg;
  // A stream of known size never reaches back further than its own output,
  // so a larger declared dictionary is not allocated.
  const uint64_t outputCap = outSize ? *outSize : core::kLzmaNoOutputCap;
  RINOK(ResultFromCoreStatus(state_.Allocate(props_, core::kLzmaPropsSize, outputCap)));
  SetOutStreamSize(outSize);
  const HRESULT res = DecodeLoop(inStream, outStream, progress);
  // Packed bytes left over after a checked end are bad data, not a payload.
  if (res == kOk && finishStream_ && inSize && *inSize != inProcessed_) return kFalse;
  return res;
}

HRESULT CDecoder::DecodeLoop(ISequentialInStream *inStream, ISequentialOutStream *outStream,
                             ICompressProgressInfo *progress) {
  if (!inBuf_ || !propsSet_) return kFalse;
  const uint64_t inStart = inProcessed_;
  size_t writePos = state_.WindowPos();
  // At least one byte per step, so every step can make headway.
  const size_t outStep = std::max<uint32_t>(outStep_, 1);
  HRESULT readRes = kOk;

  for (;;) {
    if (inPos_ == inLim_ && readRes == kOk) {
      inPos_ = inLim_ = 0;
      readRes = inStream->Read(inBuf_.get(), inBufSize_, &inLim_);
    }

    const size_t start = state_.WindowPos();
    size_t limit = std::min(state_.WindowSize(), writePos + outStep);
    core::LzmaFinishMode finishMode = core::kLzmaFinishAny;
    if (outSizeDefined_) {
      const uint64_t rem = outSize_ - outProcessed_;
      if (limit - start >= rem) {
        limit = start + static_cast<size_t>(rem);
        if (finishStream_) finishMode = core::kLzmaFinishEnd;
      }
    }

    size_t consumed = inLim_ - inPos_;
    const core::Status coreRes = state_.DecodeToDic(limit, inBuf_.get() + inPos_, &consumed, finishMode, &lastStatus_);
    inPos_ += static_cast<uint32_t>(consumed);
    inProcessed_ += consumed;
    const size_t produced = state_.WindowPos() - start;
    outProcessed_ += produced;

    const bool outFinished = outSizeDefined_ && outProcessed_ >= outSize_;
    // Waiting for "needs more input" lets the five range-coder start bytes be
    // read even when no output is wanted.
    const bool stop = coreRes != core::kStatusOk || (consumed == 0 && produced == 0) ||
                      lastStatus_ == core::kLzmaStatusFinishedWithMark ||
                      (outFinished && lastStatus_ != core::kLzmaStatusNeedsMoreInput);

    if (stop || produced == limit - start) {
      const size_t end = state_.WindowPos();
      state_.WrapWindow();
      const HRESULT writeRes = WriteFully(outStream, state_.Window() + writePos, end - writePos);
      writePos = state_.WindowPos();
      RINOK(writeRes);
    }

    if (stop) {
      if (coreRes != core::kStatusOk) return kFalse;
      if (lastStatus_ == core::kLzmaStatusFinishedWithMark) {
        if (finishStream_ && outSizeDefined_ && outProcessed_ != outSize_) return kFalse;
        return readRes;
      }
      if (outFinished && lastStatus_ != core::kLzmaStatusNeedsMoreInput) {
        if (!finishStream_ || lastStatus_ == core::kLzmaStatusMaybeFinishedWithoutMark) return readRes;
        return kFalse;
      }
      // The input ran out before the stream ended: a failed read is reported
      // as itself (a user break stays a break), a plain end as bad data.
      return readRes != kOk ? readRes : kFalse;
    }

    if (progress) {
      const uint64_t inDone = inProcessed_ - inStart;
      RINOK(progress->ReportRatio(&inDone, &outProcessed_));
    }
  }
}

} // namespace selvane::NCompress::NLzma
