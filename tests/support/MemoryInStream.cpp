// In-memory input stream for tests.
#include "MemoryInStream.h"

#include <algorithm>
#include <cstring>

namespace selvane::test {

HRESULT MemoryInStream::Read(void *data, uint32_t size, uint32_t *processed) {
  uint32_t n = 0;
  // A failing read leaves the position alone, so repeating it fails again until the caller seeks
  // away. A read of 0 bytes succeeds even here.
  if (position_ == badSpot_ && size != 0) {
    ++failedReads_;
    if (processed) *processed = 0;
    return badSpotError_;
  }
  if (position_ < bytes_.size()) {
    uint64_t end = bytes_.size();
    // With the bad spot at 100, a read of 50 bytes from 90 returns 10, and the next one fails.
    if (position_ < badSpot_) end = std::min(end, badSpot_);
    n = static_cast<uint32_t>(std::min<uint64_t>({size, maxRead_, end - position_}));
    std::memcpy(data, bytes_.data() + position_, n);
    position_ += n;
  }
  if (processed) *processed = n;
  return kOk;
}

HRESULT MemoryInStream::Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) {
  int64_t base = 0;
  if (origin == kSeekCur)
    base = static_cast<int64_t>(position_);
  else if (origin == kSeekEnd)
    base = static_cast<int64_t>(bytes_.size());
  else if (origin != kSeekSet)
    return kInvalidFunction;
  // A position past the end is accepted, and reads there return 0 bytes with success; a refused
  // seek leaves the position unchanged.
  if (base + offset < 0) return kNegativeSeek;
  position_ = static_cast<uint64_t>(base + offset);
  if (newPosition) *newPosition = position_;
  return kOk;
}

} // namespace selvane::test
