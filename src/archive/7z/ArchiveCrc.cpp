// Byte-wise table CRC-32, kept in one place so the archive reader can move to
// the codec core's sliced implementation by changing this body alone.
#include "archive/7z/ArchiveCrc.h"

#include <array>

namespace selvane::NArchive::N7z {

namespace {

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t r = i;
    for (int k = 0; k < 8; k++) r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1)));
    table[i] = r;
  }
  return table;
}

} // namespace

uint32_t ArchiveCrc(const void *data, size_t size) {
  static const std::array<uint32_t, 256> table = MakeTable();
  const uint8_t *p = static_cast<const uint8_t *>(data);
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; i++) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFF;
}

} // namespace selvane::NArchive::N7z
