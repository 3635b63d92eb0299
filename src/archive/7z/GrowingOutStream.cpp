// Memory output bounded by a capacity, grown by what arrives.
#include "archive/7z/GrowingOutStream.h"

#include <algorithm>

namespace selvane::NArchive::N7z {

HRESULT GrowingOutStream::Write(const void *data, uint32_t size, uint32_t *processed) {
  return GuardedCall([&] {
    // Zeroed first, so a failed write reports no bytes.
    if (processed) *processed = 0;
    if (size == 0) return kOk;
    const size_t room = capacity_ - bytes_.size();
    if (room == 0) return kFail;
    // A write that fits only in part still succeeds with a short count: capacity 10 with 8 stored
    // takes 2 of 5 bytes, and the next non-empty write fails.
    const size_t n = std::min<size_t>(size, room);
    const uint8_t *p = static_cast<const uint8_t *>(data);
    bytes_.insert(bytes_.end(), p, p + n);
    if (processed) *processed = static_cast<uint32_t>(n);
    return kOk;
  });
}

} // namespace selvane::NArchive::N7z
