// Delta filter decoding with the output history carried between calls.
#include "codecs/core/DeltaDecoder.h"

#include <cstring>

namespace selvane::core {

bool DeltaDecoder::SetDistance(unsigned distance) {
  if (distance < 1 || distance > kMaxDistance) return false;
  distance_ = distance;
  Reset();
  return true;
}

void DeltaDecoder::Reset() { std::memset(history_, 0, sizeof(history_)); }

void DeltaDecoder::Decode(uint8_t *data, size_t size) {
  const size_t d = distance_;
  size_t i = 0;
  // history_[i] is the output byte d places before data[i] for i < d.
  for (; i < size && i < d; ++i) data[i] = static_cast<uint8_t>(data[i] + history_[i]);
  for (; i < size; ++i) data[i] = static_cast<uint8_t>(data[i] + data[i - d]);

  if (size >= d) {
    std::memcpy(history_, data + size - d, d);
  } else if (size != 0) {
    std::memmove(history_, history_ + size, d - size);
    std::memcpy(history_ + d - size, data, size);
  }
}

} // namespace selvane::core
