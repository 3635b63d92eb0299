// XXH64, the 64-bit non-cryptographic hash whose low 32 bits end a
// Zstandard frame as its content checksum. Fed in pieces of any size.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

class Xxh64 {
public:
  explicit Xxh64(uint64_t seed = 0) { Reset(seed); }

  void Reset(uint64_t seed = 0);
  void Update(const uint8_t *data, size_t size);
  uint64_t Digest() const;

private:
  uint64_t acc_[4];
  uint64_t seed_ = 0;
  uint64_t total_ = 0;
  uint8_t pending_[32];  // the bytes of a stripe not yet complete
  size_t pendingSize_ = 0;
};

} // namespace selvane::core
