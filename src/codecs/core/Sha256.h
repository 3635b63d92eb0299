// SHA-256 (FIPS 180-4) computed incrementally: Init, any number of Update
// calls over pieces of the message, Final.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

class Sha256 {
public:
  static constexpr size_t kDigestSize = 32;
  static constexpr size_t kBlockSize = 64;

  Sha256() { Init(); }

  void Init();
  void Update(const void *data, size_t size);
  // Pads the message, writes the digest and starts a new message.
  void Final(uint8_t *digest);

private:
  void CompressBlocks(const uint8_t *data, size_t numBlocks);

  uint32_t state_[8];
  uint64_t totalBytes_;
  uint8_t buffer_[kBlockSize];  // the unfinished block; totalBytes_ % 64 bytes of it are used
};

} // namespace selvane::core
