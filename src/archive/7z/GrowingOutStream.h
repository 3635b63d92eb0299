// An output stream into memory that grows with the bytes actually written,
// up to a fixed capacity: decoded header folders declare their size before
// any byte is decoded, and a hostile size must not become an allocation.
#pragma once
#include <cstdint>
#include <vector>

#include "archive/StreamInterfaces.h"

namespace selvane::NArchive::N7z {

class GrowingOutStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  explicit GrowingOutStream(uint32_t capacity) : capacity_(capacity) {}
  // Takes what fits; E_FAIL once the capacity is reached, as a fixed buffer would.
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  std::vector<uint8_t> &Bytes() { return bytes_; }

private:
  uint32_t capacity_;
  std::vector<uint8_t> bytes_;
};

} // namespace selvane::NArchive::N7z
