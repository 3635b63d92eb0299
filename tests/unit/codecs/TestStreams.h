// In-memory streams, progress recorders and tiny filters for the codec and
// mixer tests: each can be told to deliver in short pieces or to fail.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/CodecInterfaces.h"

namespace selvane::test {

using Bytes = std::vector<uint8_t>;

inline Bytes PatternBytes(size_t size, uint32_t seed = 1) {
  Bytes out(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto &b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

// Hands out at most `chunk` bytes per Read; after `failAfter` bytes the read
// that crosses it delivers what fits and returns `failCode`.
class MemInStream : public CMyUnknownImp<ISequentialInStream> {
public:
  explicit MemInStream(Bytes data, uint32_t chunk = UINT32_MAX, size_t failAfter = SIZE_MAX,
                       HRESULT failCode = kFail)
      : data_(std::move(data)), chunk_(chunk), failAfter_(failAfter), failCode_(failCode) {}
  HRESULT Read(void *buf, uint32_t size, uint32_t *processed) override {
    ++reads;
    size_t n = std::min<size_t>({size, chunk_, data_.size() - pos_});
    const bool fail = pos_ + n >= failAfter_ && failAfter_ != SIZE_MAX;
    if (fail) n = failAfter_ > pos_ ? failAfter_ - pos_ : 0;
    if (n) std::memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    if (processed) *processed = static_cast<uint32_t>(n);
    return fail ? failCode_ : kOk;
  }
  size_t Position() const { return pos_; }
  int reads = 0;

private:
  Bytes data_;
  uint32_t chunk_;
  size_t failAfter_;
  HRESULT failCode_;
  size_t pos_ = 0;
};

// Takes at most `chunk` bytes per Write; once `limit` bytes are in, a write
// takes nothing more and returns `limitCode`.
class MemOutStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  explicit MemOutStream(uint32_t chunk = UINT32_MAX, size_t limit = SIZE_MAX, HRESULT limitCode = kFail)
      : chunk_(chunk), limit_(limit), limitCode_(limitCode) {}
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override {
    if (processed) *processed = 0;
    const size_t room = limit_ - std::min(limit_, bytes.size());
    const size_t n = std::min<size_t>({size, chunk_, room});
    const uint8_t *p = static_cast<const uint8_t *>(data);
    bytes.insert(bytes.end(), p, p + n);
    if (processed) *processed = static_cast<uint32_t>(n);
    return n == 0 && size != 0 ? limitCode_ : kOk;
  }
  Bytes bytes;

private:
  uint32_t chunk_;
  size_t limit_;
  HRESULT limitCode_;
};

// Records every report (absent counts as all ones); fails with `failCode`
// from report number `failAt` on.
class RecordingProgress : public CMyUnknownImp<ICompressProgressInfo> {
public:
  explicit RecordingProgress(size_t failAt = SIZE_MAX, HRESULT failCode = kAbort)
      : failAt_(failAt), failCode_(failCode) {}
  HRESULT ReportRatio(const uint64_t *inSize, const uint64_t *outSize) override {
    ins.push_back(inSize ? *inSize : UINT64_MAX);
    outs.push_back(outSize ? *outSize : UINT64_MAX);
    return ins.size() > failAt_ ? failCode_ : kOk;
  }
  std::vector<uint64_t> ins, outs;

private:
  size_t failAt_;
  HRESULT failCode_;
};

// Adds `Key` to every byte of each whole `Unit` it converts. Below one unit
// it converts nothing, or, when `AskForMore`, asks for a whole unit (as a
// block cipher does).
template <uint32_t Unit, bool AskForMore, uint8_t Key = 1>
class UnitFilter : public CMyUnknownImp<ICompressFilter> {
public:
  HRESULT Init() override {
    ++inits;
    return initResult;
  }
  uint32_t Filter(uint8_t *data, uint32_t size) override {
    largestCall = std::max(largestCall, size);
    const uint32_t converted = size - size % Unit;
    for (uint32_t i = 0; i < converted; ++i) data[i] = static_cast<uint8_t>(data[i] + Key);
    if (converted == 0 && size != 0 && AskForMore) return Unit;
    return converted;
  }
  // What the filter does to a whole stream when the tail passes unconverted.
  static Bytes Apply(Bytes data) {
    const size_t converted = data.size() - data.size() % Unit;
    for (size_t i = 0; i < converted; ++i) data[i] = static_cast<uint8_t>(data[i] + Key);
    return data;
  }
  int inits = 0;
  HRESULT initResult = kOk;
  uint32_t largestCall = 0;
};

} // namespace selvane::test
