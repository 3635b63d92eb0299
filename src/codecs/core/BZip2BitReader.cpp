// Buffer refills of the BZip2 bit reader.
#include "codecs/core/BZip2BitReader.h"

#include <algorithm>
#include <new>

namespace selvane::core {

Status BZip2BitReader::Init(ByteSource *source, size_t bufSize) {
  source_ = source;
  bufSize = std::max<size_t>(bufSize, 1);
  if (bufSize_ != bufSize) {
    buf_.reset(new (std::nothrow) uint8_t[bufSize]);
    bufSize_ = buf_ ? bufSize : 0;
    if (!buf_) return kStatusOutOfMemory;
  }
  pos_ = lim_ = 0;
  acc_ = 0;
  count_ = padBits_ = 0;
  consumedBytes_ = 0;
  eof_ = false;
  readStatus_ = kStatusOk;
  return kStatusOk;
}

void BZip2BitReader::Refill() {
  while (count_ <= 56) {
    if (pos_ == lim_ && !eof_) {
      size_t size = bufSize_;
      const int res = source_->Read(buf_.get(), &size);
      if (res != kStatusOk) readStatus_ = static_cast<Status>(res);
      pos_ = 0;
      lim_ = res == kStatusOk ? size : 0;
      eof_ = lim_ == 0;
    }
    if (pos_ < lim_) {
      const size_t n = std::min<size_t>(lim_ - pos_, (64 - count_) / 8);
      for (size_t i = 0; i < n; i++, count_ += 8) acc_ |= uint64_t(buf_[pos_ + i]) << (56 - count_);
      pos_ += n;
      consumedBytes_ += n;
    } else {
      // Made-up zero bits beyond the end. Once some were consumed the count
      // stops growing above any count_ (at most 64), so the overrun stays
      // visible and the counter cannot wrap however long a stream reads on.
      padBits_ = std::min(padBits_ + 8, 128u);
      count_ += 8;
    }
  }
}

bool BZip2BitReader::AtEnd() {
  Ensure(8);
  return count_ <= padBits_;
}

} // namespace selvane::core
