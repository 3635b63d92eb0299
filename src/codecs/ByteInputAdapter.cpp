// Refilling of the byte-input buffer.
#include "codecs/ByteInputAdapter.h"

#include <algorithm>

namespace selvane {

bool ByteInputAdapter::Alloc(size_t size) {
  cur_ = lim_ = nullptr;
  return buffer_.AllocBuffer(size);
}

void ByteInputAdapter::Init(ISequentialInStream *stream) {
  stream_ = stream;
  cur_ = lim_ = buffer_.Buffer();
  processed_ = 0;
  result_ = kOk;
  extra_ = false;
}

uint8_t ByteInputAdapter::ReadFromNewBlock() {
  // After a failure no more reads are made, but the bytes that arrived with
  // the failing read were still handed out first.
  if (!extra_ && result_ == kOk && buffer_.Buffer()) {
    processed_ += static_cast<uint64_t>(cur_ - buffer_.Buffer());
    const uint32_t request = static_cast<uint32_t>(std::min<size_t>(buffer_.BufferSize(), uint32_t{1} << 31));
    uint32_t got = 0;
    result_ = stream_->Read(buffer_.Buffer(), request, &got);
    cur_ = buffer_.Buffer();
    lim_ = cur_ + got;
    if (got != 0) return *cur_++;
  }
  extra_ = true;
  return 0;
}

} // namespace selvane
