// Lets codec-core code push bytes into an ISequentialOutStream.
#pragma once
#include "codecs/CodecInterfaces.h"
#include "codecs/core/CoreTypes.h"

namespace selvane {

class OutputAdapter final : public core::ByteSink {
public:
  // The stream is not referenced; the coder holds it for the call. A null
  // stream only counts (decoding for a test without output).
  explicit OutputAdapter(ISequentialOutStream *stream) : stream_(stream) {}

  // Writes the whole block or reports 0 bytes taken; the failing code
  // (OUTPUT_CUT included) is kept for the coder to return.
  size_t Write(const void *data, size_t size) override;

  HRESULT LastResult() const { return result_; }
  uint64_t Written() const { return written_; }

private:
  ISequentialOutStream *stream_;
  HRESULT result_ = kOk;
  uint64_t written_ = 0;
};

} // namespace selvane
