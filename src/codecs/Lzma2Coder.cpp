// Thread planning and result selection of the LZMA2 decoder.
#include "codecs/Lzma2Coder.h"

#include <algorithm>
#include <new>

#include "codecs/CoreRunResult.h"
#include "codecs/OutputAdapter.h"
#include "codecs/ProgressAdapter.h"
#include "codecs/SequentialInAdapter.h"

namespace selvane::NCompress::NLzma2 {

namespace {

constexpr uint8_t kMaxProp = 40;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kMaxBlockOut = 0x10000000;  // 256 MiB held per block at most
constexpr uint64_t kBlockOverhead = 0x10000;   // per-thread bookkeeping besides the buffers

uint64_t DictionarySize(uint8_t prop) {
  if (prop == kMaxProp) return 0xFFFFFFFF;
  return uint64_t{2u + (prop & 1u)} << (prop / 2 + 11);
}

// Threads and block limits for a stream with dictionary code `prop`.
core::Lzma2DecoderProps PlanProps(uint8_t prop, uint32_t inBufSize, uint32_t outStep, bool tryMt,
                                  uint32_t numThreads, uint64_t memLimit) {
  core::Lzma2DecoderProps props;
  props.inBufSize_ST = inBufSize;
  props.outStep_ST = outStep;
  props.numThreads = 1;
  if (!tryMt || numThreads < 1 || prop > kMaxProp) return props;

  // Blocks of about four dictionaries, whole MiB, within 256 MiB (but never
  // below one dictionary) are what a worker holds in memory at once.
  const uint64_t dict = DictionarySize(prop);
  uint64_t expected = std::max(dict * 4, kMiB);
  expected = std::min(expected, kMaxBlockOut);
  expected = std::max(expected, dict);
  expected = (expected + kMiB - 1) / kMiB * kMiB;
  if (expected > UINT32_MAX || expected + expected / 16 > UINT32_MAX) return props;

  props.outBlockMax = expected;
  props.inBlockMax = expected + expected / 16;
  const uint64_t perThread = props.outBlockMax + props.inBlockMax + props.inBufSize_MT + kBlockOverhead;
  const uint64_t allowed = memLimit / perThread;
  props.numThreads = static_cast<uint32_t>(std::max<uint64_t>(std::min<uint64_t>(numThreads, allowed), 1));
  return props;
}

} // namespace

HRESULT CDecoder::SetDecoderProperties2(const uint8_t *data, uint32_t size) {
  if (size != 1 || data[0] > kMaxProp) return kNotImpl;
  prop_ = data[0];
  return kOk;
}

HRESULT CDecoder::SetInBufSize(uint32_t, uint32_t size) {
  inBufSize_ = size;
  return kOk;
}

HRESULT CDecoder::SetOutBufSize(uint32_t, uint32_t size) {
  outStep_ = size;
  return kOk;
}

uint32_t CDecoder::PlannedThreads() const {
  return PlanProps(prop_, inBufSize_, outStep_, tryMt_, numThreads_, memLimit_).numThreads;
}

HRESULT CDecoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
                       const uint64_t *outSize, ICompressProgressInfo *progress) {
  inProcessed_ = 0;
  if (!core_) {
    core_.reset(new (std::nothrow) core::Lzma2MtDecoder());
    if (!core_) return kOutOfMemory;
  }
  const core::Lzma2DecoderProps props = PlanProps(prop_, inBufSize_, outStep_, tryMt_, numThreads_, memLimit_);

  SequentialInAdapter in(inStream);
  OutputAdapter out(outStream);
  ProgressAdapter progressAdapter(progress);
  const core::Lzma2DecodeResult res =
      core_->Decode(prop_, props, &out, outSize, finishMode_, &in, progress ? &progressAdapter : nullptr);
  inProcessed_ = res.inProcessed;
  // A stream that could not be split among threads will not be next time either.
  if (props.numThreads > 1) tryMt_ = res.isMt;

  return CoreRunResult(res.status, progressAdapter, out, in, finishMode_, inSize, inProcessed_, outSize);
}

} // namespace selvane::NCompress::NLzma2
