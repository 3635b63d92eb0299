// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) as used by 7z headers
// and item checks.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

// `crc` is the finished CRC of everything before `data` (0 for none), so a
// checksum can be carried across pieces: Crc32Update(Crc32(a), b) == Crc32(ab).
uint32_t Crc32Update(uint32_t crc, const void *data, size_t size);
uint32_t Crc32(const void *data, size_t size);

} // namespace selvane::core
