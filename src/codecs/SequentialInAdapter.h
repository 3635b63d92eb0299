// Lets codec-core code pull bytes from an ISequentialInStream.
#pragma once
#include "codecs/CodecInterfaces.h"
#include "codecs/core/CoreTypes.h"

namespace selvane {

class SequentialInAdapter final : public core::ByteSource {
public:
  // The stream is not referenced; the coder holds it for the call.
  explicit SequentialInAdapter(ISequentialInStream *stream) : stream_(stream) {}

  // One Read of at most 2 GiB. A failing read delivers what arrived and
  // reaches the core as a read error (or as the core meaning of its code).
  core::Status Read(void *buf, size_t *size) override;

  HRESULT LastResult() const { return result_; }
  uint64_t Processed() const { return processed_; }

private:
  ISequentialInStream *stream_;
  HRESULT result_ = kOk;
  uint64_t processed_ = 0;
};

} // namespace selvane
