// Buffered input of the Zstandard decoder: keeps a whole block contiguous in
// memory, with readable scratch bytes after the data so that literals can be
// copied out in wide steps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class ZstdInput {
public:
  static constexpr size_t kCapacity = size_t{1} << 18;  // two largest blocks
  static constexpr size_t kScratch = 32;

  ZstdInput() = default;
  ZstdInput(const ZstdInput &) = delete;
  ZstdInput &operator=(const ZstdInput &) = delete;
  ~ZstdInput() { PlainFree(buf_); }

  Status Allocate();
  void Start(ByteSource *source);

  // Makes at least `n` (at most kCapacity) bytes available, fewer only where
  // the input ends. A failed read is returned as it came.
  Status Fill(size_t n);
  const uint8_t *Data() const { return buf_ + pos_; }
  size_t Available() const { return end_ - pos_; }
  void Consume(size_t n) {
    pos_ += n;
    processed_ += n;
  }
  // Drops `n` bytes that need not be kept; input ending first is an error.
  Status Skip(uint64_t n);
  uint64_t Processed() const { return processed_; }

private:
  uint8_t *buf_ = nullptr;
  ByteSource *source_ = nullptr;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
  uint64_t processed_ = 0;
};

} // namespace selvane::core
