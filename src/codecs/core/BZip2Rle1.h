// The last step of BZip2 decoding: undoes the run-length coding applied
// before the Burrows-Wheeler transform. Four equal bytes in a row are followed
// by a count byte (0..255) of further copies of that byte. Resumable, so a
// block's output can be produced piece by piece into a buffer of any size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace selvane::core {

class BZip2Rle1 {
public:
  BZip2Rle1(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  // Writes up to `room` bytes of output; returns how many. Fewer than `room`
  // only when the block is done.
  size_t Fill(uint8_t *out, size_t room) {
    size_t n = 0;
    while (n < room) {
      if (repeat_ != 0) {
        const size_t k = repeat_ < room - n ? repeat_ : room - n;
        std::memset(out + n, last_, k);
        n += k;
        repeat_ -= k;
        continue;
      }
      if (pos_ == size_) break;
      const uint8_t b = data_[pos_++];
      if (run_ == 4) {  // the count byte after four equal bytes
        repeat_ = b;
        run_ = 0;
        continue;
      }
      run_ = b == last_ && run_ != 0 ? run_ + 1 : 1;
      last_ = b;
      out[n++] = b;
    }
    return n;
  }
  bool Done() const { return repeat_ == 0 && pos_ == size_; }

private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
  size_t repeat_ = 0;  // copies of last_ still owed
  unsigned run_ = 0;   // equal bytes in a row so far
  uint8_t last_ = 0;
};

} // namespace selvane::core
