// Reads from core code through ISequentialInStream.
#include "codecs/SequentialInAdapter.h"

#include <algorithm>

#include "codecs/CoreStatus.h"

namespace selvane {

// Turns one core read into one stream read, cutting the request to fit 32 bits, and counts the
// delivered bytes even when the read fails.
core::Status SequentialInAdapter::Read(void *buf, size_t *size) {
  constexpr size_t kMaxRead = size_t{1} << 31;
  const uint32_t request = static_cast<uint32_t>(std::min(*size, kMaxRead));
  uint32_t got = 0;
  result_ = stream_->Read(buf, request, &got);
  *size = got;
  processed_ += got;
  return CoreStatusFromResult(result_, core::kStatusReadError);
}

} // namespace selvane
