// The x86 branch filter over the core converter.
#include "codecs/BcjCoder.h"

#include "codecs/core/BranchConverters.h"

namespace selvane::NCompress::NBcj {

HRESULT CCoder::Init() {
  position_ = 0;
  state_ = 0;
  return kOk;
}

uint32_t CCoder::Filter(uint8_t *data, uint32_t size) {
  const uint32_t processed = static_cast<uint32_t>(core::DecodeBranchX86(data, size, position_, &state_));
  position_ += processed;
  return processed;
}

} // namespace selvane::NCompress::NBcj
