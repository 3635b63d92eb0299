// The output stream every fuzz target decodes into: it keeps nothing, counts
// what arrives, and refuses bytes past a cap, so a legitimate but huge
// expansion ends as a write failure instead of exhausting the fuzzer's memory.
#pragma once
#include <cstdint>

#include "archive/StreamInterfaces.h"

namespace selvane::fuzz {

constexpr uint64_t kOutputCap = uint64_t{16} << 20;

class BoundedSink : public CMyUnknownImp<ISequentialOutStream> {
public:
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override {
    if (processed) *processed = 0;
    if (size == 0) return kOk;
    if (written_ + size > kOutputCap) return kFail;
    // Read every byte, so that output handed out from beyond a decoder's
    // buffers shows under AddressSanitizer.
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (uint32_t i = 0; i < size; ++i) sum_ += p[i];
    written_ += size;
    if (processed) *processed = size;
    return kOk;
  }
  uint64_t Written() const { return written_; }

private:
  uint64_t written_ = 0;
  uint64_t sum_ = 0;
};

} // namespace selvane::fuzz
