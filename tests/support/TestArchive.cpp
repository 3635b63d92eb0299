/*
 * Wraps liblzma's CRC-32, started from zero, and the UTF-8 to UTF-16 conversion.
 */
#include "TestArchive.h"

#include <lzma.h>

namespace selvane::test {

uint32_t TestCrc(const std::string &bytes) {
  return lzma_crc32(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), 0);
}

UString U(const char *utf8) { return Utf8ToUtf16(utf8); }

} // namespace selvane::test
