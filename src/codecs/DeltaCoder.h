// The "Delta" method's filter: the core delta decoder with the distance from
// the property byte and the history carried between calls.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"
#include "codecs/core/DeltaDecoder.h"

namespace selvane::NCompress::NDelta {

// Distance and history, shared by both directions of the method.
class CDelta {
protected:
  core::DeltaDecoder delta_;
};

class CDecoder : public CMyUnknownImp<ICompressFilter, ICompressSetDecoderProperties2>, private CDelta {
public:
  // A new stream: the bytes before it count as zeros.
  HRESULT Init() override {
    delta_.Reset();
    return kOk;
  }
  // Every byte is converted.
  uint32_t Filter(uint8_t *data, uint32_t size) override {
    delta_.Decode(data, size);
    return size;
  }
  // One byte: the distance minus 1.
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    if (size != 1) return kInvalidArg;
    delta_.SetDistance(unsigned{data[0]} + 1);
    return kOk;
  }
};

} // namespace selvane::NCompress::NDelta
