// The BCJ2 decoder's refill loop and its finish checks.
#include "codecs/Bcj2Coder.h"

#include <algorithm>
#include <cstring>

namespace selvane::NCompress::NBcj2 {

namespace {
constexpr uint32_t kUnit = 4;  // call and jump targets are 32-bit values

bool IsTargetStream(unsigned s) { return s == core::kBcj2StreamCall || s == core::kBcj2StreamJump; }
} // namespace

bool CBaseCoder::AllocBuffers() {
  for (unsigned i = 0; i < kNumBuffers; ++i)
    if (!buffers_[i].AllocBuffer(std::max<uint32_t>(requestedSizes_[i], 1))) return false;
  return true;
}

// Moves leftover bytes to the front of the buffer, reads more behind them and hands the core what
// it may use. Target streams are read until one whole unit is there; the other two take a single
// successful read.
bool CDecoder::RefillInput(ISequentialInStream *stream, unsigned s, HRESULT *result) {
  uint8_t *const buf = buffers_[s].Buffer();
  const uint32_t bufSize = static_cast<uint32_t>(buffers_[s].BufferSize());
  // Only held-back bytes of an incomplete unit can be left when the core asks.
  uint32_t have = static_cast<uint32_t>(Unconsumed(s));
  // Source and target lie in the same buffer and may overlap. The position has to be fetched
  // before SetInput replaces it.
  std::memmove(buf, core_.InputPosition(s), have);
  core_.SetInput(s, buf, 0);
  // A stream that has failed is not read again; its stored code ends the loop once the bytes it
  // delivered are used up.
  if (readResults_[s] != kOk) {
    *result = readResults_[s];
    return false;
  }
  do {
    uint32_t got = 0;
    readResults_[s] = stream->Read(buf + have, bufSize - have, &got);
    if (got == 0) break;
    have += got;
    bytesRead_[s] += got;
  } while (IsTargetStream(s) && readResults_[s] == kOk && have < kUnit);
  // What a failing read delivered is still decoded; the failure ends the run.
  if (readResults_[s] != kOk) *result = readResults_[s];
  // A plain end of input leaves `*result` at kOk, so the finish checks in Code decide whether it
  // was allowed.
  if (have == 0) return false;

  uint32_t handed = have;
  if (IsTargetStream(s)) {
    // With 10 bytes, 8 are handed over and 2 held back. The next refill moves those 2 to the
    // front, and until then Unconsumed still counts them as unused.
    extraBytes_[s] = have % kUnit;
    if (have < kUnit) {
      // A read error already stored takes precedence over the truncated unit.
      if (*result == kOk) *result = kFalse;
      return false;
    }
    handed = have - extraBytes_[s];
  }
  core_.SetInput(s, buf, handed);
  return true;
}

HRESULT CDecoder::Code(ISequentialInStream *const *inStreams, const uint64_t *const *inSizes, uint32_t numInStreams,
                       ISequentialOutStream *const *outStreams, const uint64_t *const *outSizes,
                       uint32_t numOutStreams, ICompressProgressInfo *progress) {
  if (numInStreams != core::kBcj2NumStreams || numOutStreams != 1) return kInvalidArg;
  if (!AllocBuffers()) return kOutOfMemory;

  core_.Init();
  for (unsigned s = 0; s < core::kBcj2NumStreams; ++s) {
    core_.SetInput(s, buffers_[s].Buffer(), 0);
    extraBytes_[s] = 0;
    bytesRead_[s] = 0;
    readResults_[s] = kOk;
  }
  uint8_t *const outBuf = buffers_[kOutBuffer].Buffer();
  const uint32_t outBufSize = static_cast<uint32_t>(buffers_[kOutBuffer].BufferSize());
  // Output starts with no room, so the first real limit is set by the drain branch below, where
  // `outSize` is applied.
  core_.SetOutput(outBuf, 0);
  const uint64_t *const outSize = outSizes ? outSizes[0] : nullptr;
  uint64_t outDone = 0;
  uint64_t lastProgress = 0;
  HRESULT result = kOk;

  for (;;) {
    if (core_.Decode() != core::kStatusOk) return kFalse;
    const unsigned state = core_.State();
    // A state below the stream count is the index of the input to refill; other states are handled
    // as a full output buffer.
    if (state < core::kBcj2NumStreams) {
      if (!RefillInput(inStreams[state], state, &result)) break;
    } else {
      const size_t pending = static_cast<size_t>(core_.OutputPosition() - outBuf);
      RINOK(WriteFully(outStreams[0], outBuf, pending));
      outDone += pending;
      uint64_t limit = outBufSize;
      // The inner minimum keeps the unsigned subtraction from wrapping. With a 262144-byte buffer
      // and an `outSize` of 300000, the limits are 262144, then 37856, then 0, which ends the
      // loop.
      if (outSize) limit = std::min(limit, *outSize - std::min(*outSize, outDone));
      core_.SetOutput(outBuf, static_cast<size_t>(limit));
      if (limit == 0) break;
    }

    if (progress) {
      const uint64_t outNow = outDone + static_cast<uint64_t>(core_.OutputPosition() - outBuf);
      if (outNow - lastProgress >= kProgressStep) {
        // Main, call and jump bytes together roughly match the output, so the output count stands
        // in for them and only the range-coded bytes used are added.
        const uint64_t inNow = outNow + bytesRead_[core::kBcj2StreamRangeCoded] -
                               Unconsumed(core::kBcj2StreamRangeCoded);
        RINOK(progress->ReportRatio(&inNow, &outNow));
        lastProgress = outNow;
      }
    }
  }

  // Output decoded before a read failure or truncated unit is written before that result is
  // returned. After a stop at limit 0 nothing is pending here.
  RINOK(WriteFully(outStreams[0], outBuf, static_cast<size_t>(core_.OutputPosition() - outBuf)));
  RINOK(result);
  if (finishMode_) {
    if (!core_.IsFinished()) return kFalse;
    if (inSizes) {
      // Bytes read ahead but not used do not count: 12 read with 4 left over match a given size of
      // 8.
      for (unsigned s = 0; s < core::kBcj2NumStreams; ++s)
        if (inSizes[s] && *inSizes[s] != bytesRead_[s] - Unconsumed(s)) return kFalse;
    }
  }
  return kOk;
}

HRESULT CDecoder::GetInStreamProcessedSize2(uint32_t streamIndex, uint64_t *value) {
  if (streamIndex >= core::kBcj2NumStreams) return kInvalidArg;
  *value = bytesRead_[streamIndex] - Unconsumed(streamIndex);
  return kOk;
}

HRESULT CDecoder::SetInBufSize(uint32_t streamIndex, uint32_t size) {
  if (streamIndex >= core::kBcj2NumStreams) return kInvalidArg;
  // Takes effect at the next Code call, when AllocBuffers compares it with the current buffer.
  requestedSizes_[streamIndex] = size;
  return kOk;
}

HRESULT CDecoder::SetOutBufSize(uint32_t, uint32_t size) {
  requestedSizes_[kOutBuffer] = size;
  return kOk;
}

HRESULT CDecoder::SetInStream2(uint32_t streamIndex, ISequentialInStream *stream) {
  if (streamIndex >= core::kBcj2NumStreams) return kInvalidArg;
  // Code works on the streams passed to it, not on the ones held here.
  inStreams_[streamIndex] = stream;
  return kOk;
}

HRESULT CDecoder::DetachInStream2(uint32_t streamIndex) {
  if (streamIndex >= core::kBcj2NumStreams) return kInvalidArg;
  inStreams_[streamIndex].Release();
  return kOk;
}

HRESULT CDecoder::SetOutStreamSize(const uint64_t *outSize) {
  // The flag tells an unknown size from a known size of zero.
  outSizeDefined_ = outSize != nullptr;
  outSize_ = outSize ? *outSize : 0;
  return kOk;
}

HRESULT CDecoder::Read(void *, uint32_t, uint32_t *processed) {
  // Clearing the count keeps a caller from using a stale value after the refusal.
  if (processed) *processed = 0;
  return kNotImpl;
}

} // namespace selvane::NCompress::NBcj2
