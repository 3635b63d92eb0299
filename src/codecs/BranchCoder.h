// The branch filters of the other processors ("PPC", "IA64", "ARM", "ARMT",
// "SPARC", "ARM64", "RISCV"): one core converter, fixed at creation, and the
// stream position.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/BranchConverters.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::NCompress::NBranch {

// The filter with the interfaces `Extra` beside ICompressFilter. The stream
// starts at `start_` (0 unless a property moved it).
template <class... Extra>
class CFilter : public CMyUnknownImp<ICompressFilter, Extra...> {
public:
  explicit CFilter(core::BranchConverter converter) : converter_(converter) {}

  HRESULT Init() override {
    position_ = start_;
    return kOk;
  }
  // Converts whole instructions; the tail is left for the next call.
  uint32_t Filter(uint8_t *data, uint32_t size) override {
    const uint32_t processed = static_cast<uint32_t>(converter_(data, size, position_));
    position_ += processed;
    return processed;
  }

protected:
  uint32_t start_ = 0;

private:
  const core::BranchConverter converter_;
  uint32_t position_ = 0;
};

using CCoder = CFilter<>;

// The newer filters ("ARM64", "RISCV") take an optional property: the address
// of the stream's first byte, 4 bytes little-endian, a multiple of the
// instruction alignment.
template <uint32_t Alignment>
class COffsetCoder : public CFilter<ICompressSetDecoderProperties2> {
public:
  using CFilter::CFilter;

  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    uint32_t start = 0;
    if (size == 4) {
      start = core::LoadLe32(data);
    } else if (size != 0) {
      return kNotImpl;
    }
    if (start % Alignment != 0) return kNotImpl;
    start_ = start;
    return kOk;
  }
};

// Create function of a decoder row: the filter with the processor's converter.
template <core::BranchConverter Converter>
IUnknown *CreateDecoder() {
  return static_cast<ICompressFilter *>(new CCoder(Converter));
}

template <core::BranchConverter Converter, uint32_t Alignment>
IUnknown *CreateOffsetDecoder() {
  return static_cast<ICompressFilter *>(new COffsetCoder<Alignment>(Converter));
}

} // namespace selvane::NCompress::NBranch
