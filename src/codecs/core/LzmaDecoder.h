// The LZMA decoder core: property parsing, the probability model, the
// dictionary window and a resumable decoder that works through the window in
// steps bounded by the caller's output limit and any split of the input.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

enum LzmaStatus : int {
  kLzmaStatusNotSpecified = 0,
  kLzmaStatusFinishedWithMark = 1,
  kLzmaStatusNotFinished = 2,
  kLzmaStatusNeedsMoreInput = 3,
  kLzmaStatusMaybeFinishedWithoutMark = 4,
};

enum LzmaFinishMode : int {
  kLzmaFinishAny = 0,  // stop wherever the output limit is reached
  kLzmaFinishEnd = 1,  // the stream must end exactly at the output limit
};

struct LzmaProps {
  unsigned lc = 3, lp = 0, pb = 2;
  uint32_t dictSize = 0;
};

constexpr size_t kLzmaPropsSize = 5;
constexpr uint64_t kLzmaNoOutputCap = ~uint64_t(0);
// Bytes the decoder may write past the end of its window, so that a short
// match piece can be copied with one 8-byte load and store.
constexpr size_t kLzmaWindowSlack = 8;

// lc/lp/pb byte then the dictionary size (LE32). kStatusUnsupported for fewer
// than five bytes or a first byte of 9 * 5 * 5 or more.
Status ParseLzmaProps(const uint8_t *data, size_t size, LzmaProps *props);

class LzmaDecoder {
public:
  LzmaDecoder() = default;
  ~LzmaDecoder();
  LzmaDecoder(const LzmaDecoder &) = delete;
  LzmaDecoder &operator=(const LzmaDecoder &) = delete;

  // Parses the 5 property bytes and allocates the model and window, then
  // Init()s. The window holds min(dictionary, outputCap) bytes (at least 4 KiB):
  // a stream that cannot produce more than outputCap bytes never needs more.
  Status Allocate(const uint8_t *props, size_t size, uint64_t outputCap = kLzmaNoOutputCap);
  // LZMA2: a model large enough for any lc + lp <= 4 and a window as above.
  Status AllocateForLzma2(uint32_t dictSize, uint64_t outputCap = kLzmaNoOutputCap);
  // LZMA2 into the caller's flat buffer (see UseFlatWindow) instead of a
  // window; distances still end at the dictionary size.
  Status AllocateForLzma2Flat(uint32_t dictSize, uint8_t *buffer, size_t size);

  // Decodes into `buffer` (`size` bytes plus kLzmaWindowSlack, owned by the
  // caller) from now on; it is never wrapped. Output decoded so far stays
  // valid if the buffer's first WindowPos() bytes hold it: a stream that
  // outgrows one flat buffer continues in a larger copy. Releases the
  // decoder's own window.
  void UseFlatWindow(uint8_t *buffer, size_t size);

  // Empties the window, resets the model and expects a new range coder.
  void Init();

  // Decodes into the window up to `dicLimit` (<= WindowSize()). `*srcLen` is
  // the input offered on entry and the input consumed on return; every offered
  // byte that is not consumed must be offered again. Returns kStatusOk or
  // kStatusDataError; `*status` tells where decoding stopped.
  Status DecodeToDic(size_t dicLimit, const uint8_t *src, size_t *srcLen, LzmaFinishMode finishMode,
                  LzmaStatus *status);

  uint8_t *Window() const { return dic_; }
  size_t WindowSize() const { return dicBufSize_; }
  size_t WindowPos() const { return dicPos_; }
  // Once the window is full up to its end, decoding continues at its start.
  void WrapWindow() {
    if (dicPos_ == dicBufSize_) dicPos_ = 0;
  }

  // LZMA2 chunk controls.
  void ResetDictionary();  // earlier output is no longer referenced
  Status SetLiteralProps(unsigned lc, unsigned lp, unsigned pb);
  void ResetState();  // fresh model, reps and state
  void StartChunk();  // a new range coder starts with the next input byte
  // Copies a stored chunk piece into the window (size <= room to the end).
  void AppendUncompressed(const uint8_t *data, size_t size);

private:
  enum class SymbolKind { kIncomplete, kLiteral, kMatch, kRep };

  Status AllocateModel(size_t numProbs);
  Status AllocateWindow(uint32_t dictSize, uint64_t outputCap);
  void FreeWindow();
  Status DecodeReal(size_t limit, const uint8_t *&buf, const uint8_t *bufLimit);
  // Runs only at the end of an input piece: built for size.
  [[gnu::cold]] SymbolKind MeasureSymbol(const uint8_t *buf, size_t size) const;
  void CopyPending(size_t limit);
  void NoteProgress();

  uint16_t *probs_ = nullptr;
  size_t numProbs_ = 0;
  uint8_t *dic_ = nullptr;
  size_t dicBufSize_ = 0;
  size_t dicPos_ = 0;
  bool ownsWindow_ = true;  // false while decoding into a caller's flat buffer
  size_t distanceLimit_ = 0;  // matches reach back less than this (and the output so far)

  unsigned lc_ = 3, lp_ = 0, pb_ = 2;
  uint32_t range_ = 0, code_ = 0;
  uint32_t state_ = 0;
  uint32_t reps_[4] = {};
  uint32_t remainLen_ = 0;     // bytes of the current match still to copy
  uint32_t processedPos_ = 0;  // output since the last dictionary reset (mod 2^32)
  uint32_t checkDicSize_ = 0;  // window size once the window has been filled
  bool needInitRc_ = true;
  bool finished_ = false;      // end mark seen
  bool failed_ = false;        // data error seen; the stream is dead

  static constexpr size_t kMaxSymbolInput = 24;  // a symbol never needs more input
  uint8_t temp_[kMaxSymbolInput] = {};
  size_t tempSize_ = 0;
};

} // namespace selvane::core
