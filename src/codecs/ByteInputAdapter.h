// Byte-at-a-time input for range decoders, buffered over an ISequentialInStream.
#pragma once
#include "codecs/AlignedMidBuffer.h"
#include "codecs/CodecInterfaces.h"
#include "codecs/core/CoreTypes.h"

namespace selvane {

class ByteInputAdapter final : public core::ByteInput {
public:
  // Takes a page-allocated buffer of `size` bytes (kept when it already has
  // that size); false when memory is short.
  bool Alloc(size_t size);
  // Starts over on `stream` (not referenced; the coder holds it for the call).
  void Init(ISequentialInStream *stream);

  // Past the end of input or after a read error: byte 0, with Extra() set.
  uint8_t ReadByte() override {
    if (cur_ != lim_) return *cur_++;
    return ReadFromNewBlock();
  }

  // Set once a byte past the available input was asked for; a reference, so
  // that a decoder can watch it while it runs.
  const bool &Extra() const { return extra_; }
  HRESULT LastResult() const { return result_; }
  // Bytes handed to the decoder so far.
  uint64_t Processed() const { return processed_ + static_cast<uint64_t>(cur_ - buffer_.Buffer()); }

private:
  uint8_t ReadFromNewBlock();

  CAlignedMidBuffer buffer_;
  ISequentialInStream *stream_ = nullptr;
  const uint8_t *cur_ = nullptr;
  const uint8_t *lim_ = nullptr;
  uint64_t processed_ = 0;
  HRESULT result_ = kOk;
  bool extra_ = false;
};

} // namespace selvane
