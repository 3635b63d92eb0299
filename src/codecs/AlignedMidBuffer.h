// A page-allocated byte buffer owned by a coder: page alignment keeps every
// 16-byte unit of a filter aligned, and page allocation keeps large coder
// buffers off the heap.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane {

class CAlignedMidBuffer {
public:
  CAlignedMidBuffer() = default;
  CAlignedMidBuffer(const CAlignedMidBuffer &) = delete;
  CAlignedMidBuffer &operator=(const CAlignedMidBuffer &) = delete;
  ~CAlignedMidBuffer() { FreeBuffer(); }

  // Keeps the current buffer when it already has `size` bytes; false when
  // the pages cannot be had (the old buffer is gone then).
  bool AllocBuffer(size_t size);
  void FreeBuffer();

  uint8_t *Buffer() const { return buffer_; }
  size_t BufferSize() const { return size_; }

private:
  uint8_t *buffer_ = nullptr;
  size_t size_ = 0;
};

} // namespace selvane
