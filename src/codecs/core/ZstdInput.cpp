/*
 * Buffers a byte source so that callers can view a run of bytes in one piece and then consume it.
 * Allocate must succeed before the first Fill, and Start resets the positions for a new source
 * while keeping the buffer. Skip goes through Fill too, so skipped bytes count as processed.
 */
#include "codecs/core/ZstdInput.h"

#include <cstring>

namespace selvane::core {

Status ZstdInput::Allocate() {
  if (buf_) return kStatusOk;
  buf_ = static_cast<uint8_t *>(PlainAlloc(kCapacity + kScratch));
  if (!buf_) return kStatusOutOfMemory;
  // The scratch is read (never used) by wide copies: keep it defined.
  std::memset(buf_, 0, kCapacity + kScratch);
  return kStatusOk;
}

void ZstdInput::Start(ByteSource *source) {
  source_ = source;
  pos_ = end_ = 0;
  ended_ = false;
  processed_ = 0;
}

Status ZstdInput::Fill(size_t n) {
  if (end_ - pos_ >= n || ended_) return kStatusOk;
  // Sliding the unread bytes to the front leaves room for `n`, so the reads below never ask for
  // zero bytes and a zero result can only mean the end of input.
  if (kCapacity - pos_ < n) {
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (end_ - pos_ < n) {
    size_t got = kCapacity - end_;
    const int st = source_->Read(buf_ + end_, &got);
    end_ += got;
    if (st != kStatusOk) return Status(st);
    if (got == 0) {
      ended_ = true;
      break;
    }
  }
  return kStatusOk;
}

Status ZstdInput::Skip(uint64_t n) {
  while (n > 0) {
    if (pos_ == end_) {
      const Status st = Fill(1);
      if (st != kStatusOk) return st;
      if (pos_ == end_) return kStatusInputEof;
    }
    const size_t step = n < end_ - pos_ ? size_t(n) : end_ - pos_;
    Consume(step);
    n -= step;
  }
  return kStatusOk;
}

} // namespace selvane::core
