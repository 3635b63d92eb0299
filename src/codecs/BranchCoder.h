// The branch filters of the other processors ("PPC", "IA64", "ARM", "ARMT",
// "SPARC"): one core converter, fixed at creation, and the stream position.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/BranchConverters.h"

namespace selvane::NCompress::NBranch {

class CCoder : public CMyUnknownImp<ICompressFilter> {
public:
  explicit CCoder(core::BranchConverter converter) : converter_(converter) {}

  HRESULT Init() override {
    position_ = 0;
    return kOk;
  }
  // Converts whole instructions; the tail is left for the next call.
  uint32_t Filter(uint8_t *data, uint32_t size) override {
    const uint32_t processed = static_cast<uint32_t>(converter_(data, size, position_));
    position_ += processed;
    return processed;
  }

private:
  const core::BranchConverter converter_;
  uint32_t position_ = 0;
};

// Create function of a decoder row: the filter with the processor's converter.
template <core::BranchConverter Converter>
IUnknown *CreateDecoder() {
  return static_cast<ICompressFilter *>(new CCoder(Converter));
}

} // namespace selvane::NCompress::NBranch
