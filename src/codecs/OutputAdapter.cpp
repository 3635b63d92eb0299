// Writes from core code through ISequentialOutStream.
#include "codecs/OutputAdapter.h"

namespace selvane {

size_t OutputAdapter::Write(const void *data, size_t size) {
  if (stream_) {
    result_ = WriteFully(stream_, data, size);
    if (result_ != kOk) return 0;
  }
  written_ += size;
  return size;
}

} // namespace selvane
