// Allocation of the page-aligned coder buffer.
#include "codecs/AlignedMidBuffer.h"

#include "codecs/core/CoreTypes.h"

namespace selvane {

bool CAlignedMidBuffer::AllocBuffer(size_t size) {
  if (buffer_ && size_ == size) return true;
  FreeBuffer();
  buffer_ = static_cast<uint8_t *>(core::PageAlloc(size));
  if (!buffer_) return false;
  // Set only after success, so a failed allocation leaves a null buffer with size 0.
  size_ = size;
  return true;
}

void CAlignedMidBuffer::FreeBuffer() {
  // The pages are released with their allocated size, so `size_` is cleared afterwards.
  core::PageFree(buffer_, size_);
  buffer_ = nullptr;
  size_ = 0;
}

} // namespace selvane
