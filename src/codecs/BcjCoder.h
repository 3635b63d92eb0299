// The "BCJ" method's filter: the core x86 branch converter, with the stream
// position and the converter's opcode state carried from call to call.
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"

namespace selvane::NCompress::NBcj {

class CCoder : public CMyUnknownImp<ICompressFilter> {
public:
  HRESULT Init() override;
  // Converts what it can; fewer than 5 bytes are never converted.
  uint32_t Filter(uint8_t *data, uint32_t size) override;

private:
  uint32_t position_ = 0;
  uint32_t state_ = 0;
};

} // namespace selvane::NCompress::NBcj
