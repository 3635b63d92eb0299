// The LZMA2 chunk decoder: parses chunk headers (dictionary, state and
// property resets, stored chunks) and drives the LZMA decoder through the same
// resumable window interface.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"
#include "codecs/core/LzmaDecoder.h"

namespace selvane::core {

constexpr uint8_t kLzma2MaxProp = 40;

// Dictionary size coded by the one property byte; 0xFFFFFFFF for 40.
// Call only with prop <= kLzma2MaxProp.
uint32_t Lzma2DictSize(uint8_t prop);

// True for control bytes that start a chunk with a dictionary reset: the
// points where a stream can be cut into independently decodable blocks.
inline bool Lzma2IsDictionaryReset(uint8_t control) { return control == 1 || control >= 0xE0; }

class Lzma2Decoder {
public:
  // kStatusUnsupported for a property byte above 40. The window is capped at
  // outputCap bytes as for LZMA. Init()s.
  Status Allocate(uint8_t prop, uint64_t outputCap = kLzmaNoOutputCap);
  // The same, decoding into the caller's flat buffer: LzmaDecoder::UseFlatWindow.
  Status AllocateFlat(uint8_t prop, uint8_t *buffer, size_t size);
  void Init();

  // As LzmaDecoder::DecodeToDic. Status kLzmaStatusFinishedWithMark once the end
  // byte (control 0) is consumed; kLzmaStatusMaybeFinishedWithoutMark when the
  // limit is reached at a chunk boundary. In kLzmaFinishEnd mode the limit must
  // be followed by the end byte.
  Status DecodeToDic(size_t dicLimit, const uint8_t *src, size_t *srcLen, LzmaFinishMode finishMode,
                  LzmaStatus *status);

  uint8_t *Window() const { return lzma_.Window(); }
  size_t WindowSize() const { return lzma_.WindowSize(); }
  size_t WindowPos() const { return lzma_.WindowPos(); }
  void WrapWindow() { lzma_.WrapWindow(); }
  void UseFlatWindow(uint8_t *buffer, size_t size) { lzma_.UseFlatWindow(buffer, size); }

private:
  enum class State { kControl, kUnpack0, kUnpack1, kPack0, kPack1, kProp, kLzma, kCopy, kFinished, kError };

  State ReadHeaderByte(uint8_t b);
  State StartChunk();

  LzmaDecoder lzma_;
  State state_ = State::kControl;
  uint8_t control_ = 0;
  uint32_t unpackSize_ = 0;
  uint32_t packSize_ = 0;
  bool needDictionaryReset_ = true;
  bool needProps_ = true;
};

} // namespace selvane::core
