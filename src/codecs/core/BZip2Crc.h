// The CRC of BZip2 blocks and streams: CRC-32 over polynomial 0x04C11DB7 fed
// most significant bit first (the opposite bit order of Crc32.h), started at
// all ones and inverted at the end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

// `crc` is the finished CRC of everything before `data` (0 for none), so a
// checksum carries across pieces: BZip2CrcUpdate(BZip2Crc(a), b) == BZip2Crc(ab).
uint32_t BZip2CrcUpdate(uint32_t crc, const uint8_t *data, size_t size);
inline uint32_t BZip2Crc(const uint8_t *data, size_t size) { return BZip2CrcUpdate(0, data, size); }

// A stream's CRC folds its blocks' CRCs in order: rotate left by one, then xor.
inline uint32_t BZip2CombineCrc(uint32_t streamCrc, uint32_t blockCrc) {
  return (streamCrc << 1 | streamCrc >> 31) ^ blockCrc;
}

} // namespace selvane::core
