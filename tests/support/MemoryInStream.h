// An IInStream over bytes held in memory, with an optional cap on how much
// one Read returns (to exercise short reads).
#pragma once
#include <string>

#include "archive/StreamInterfaces.h"

namespace selvane::test {

class MemoryInStream : public CMyUnknownImp<IInStream> {
public:
  explicit MemoryInStream(std::string bytes, uint32_t maxRead = UINT32_MAX)
      : bytes_(std::move(bytes)), maxRead_(maxRead) {}
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) override;

private:
  std::string bytes_;
  uint32_t maxRead_;
  uint64_t position_ = 0;
};

} // namespace selvane::test
