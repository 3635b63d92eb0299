// Delta filter, decoding: each byte is stored as its difference from the
// byte `distance` places earlier, so decoding adds that earlier output byte
// back (modulo 256). The last `distance` output bytes are carried between
// calls.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

class DeltaDecoder {
public:
  static constexpr unsigned kMaxDistance = 256;

  DeltaDecoder() { Reset(); }

  // Distance 1 to 256; false (and no change) otherwise. Clears the history.
  bool SetDistance(unsigned distance);
  unsigned Distance() const { return distance_; }
  // Starts a new stream: the bytes before it count as zeros.
  void Reset();
  // Decodes every byte of `data` in place.
  void Decode(uint8_t *data, size_t size);

private:
  unsigned distance_ = 1;
  uint8_t history_[kMaxDistance];  // the last distance_ output bytes, oldest first
};

} // namespace selvane::core
