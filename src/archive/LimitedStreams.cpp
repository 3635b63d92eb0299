/*
 * Clips each read to a byte limit and each write to the room left in a fixed buffer, and reports
 * how many bytes were moved.
 */
#include "archive/LimitedStreams.h"

#include <cstring>

namespace selvane {

HRESULT CLimitedSequentialInStream::Read(void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  const uint64_t left = limit_ - position_;
  if (size > left) size = static_cast<uint32_t>(left);
  if (size == 0) return kOk;
  uint32_t got = 0;
  const HRESULT hr = source_->Read(data, size, &got);
  position_ += got;
  // Set only when the source itself delivers nothing; a read stopped by the limit returns earlier
  // and leaves this unchanged.
  if (got == 0) finished_ = true;
  if (processed) *processed = got;
  return hr;
}

HRESULT CBufPtrSeqOutStream::Write(const void *data, uint32_t size, uint32_t *processed) {
  const uint32_t room = size_ - position_;
  const uint32_t n = size < room ? size : room;
  if (n) std::memcpy(buffer_ + position_, data, n);
  position_ += n;
  if (processed) *processed = n;
  return (n != 0 || size == 0) ? kOk : kFail;
}

} // namespace selvane
