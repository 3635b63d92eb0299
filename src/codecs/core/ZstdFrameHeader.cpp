// Descriptor bits: 7-6 content size field, 5 single segment (no window byte,
// the content size is the window), 3 reserved, 2 checksum, 1-0 dictionary ID
// field.
#include "codecs/core/ZstdFrameHeader.h"

namespace selvane::core {

namespace {

constexpr uint8_t kDictionaryIdBytes[4] = {0, 1, 2, 4};

bool SingleSegment(uint8_t descriptor) { return (descriptor >> 5) & 1; }

size_t ContentSizeBytes(uint8_t descriptor) {
  const unsigned flag = descriptor >> 6;
  // Flag 0 means no size field unless the frame is a single segment, which then has a one-byte
  // field; flags 1, 2 and 3 give 2, 4 and 8 bytes.
  return flag == 0 ? (SingleSegment(descriptor) ? 1 : 0) : size_t{1} << flag;
}

uint64_t LoadLe(const uint8_t *p, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

} // namespace

size_t ZstdFrameHeaderSize(uint8_t descriptor) {
  return 1 + (SingleSegment(descriptor) ? 0 : 1) + kDictionaryIdBytes[descriptor & 3] + ContentSizeBytes(descriptor);
}

Status ParseZstdFrameHeader(const uint8_t *src, ZstdFrameHeader *header) {
  const uint8_t descriptor = src[0];
  if (descriptor & 0x08) return kStatusDataError;  // reserved bit
  const uint8_t *p = src + 1;
  if (!SingleSegment(descriptor)) {
    const unsigned exponent = *p >> 3;
    const unsigned mantissa = *p & 7;
    const uint64_t base = uint64_t{1} << (10 + exponent);
    // The mantissa adds eighths of the base: a byte of 0x52 has exponent 10 and mantissa 2, so
    // 1048576 + 2 * 131072 = 1310720 bytes.
    header->windowSize = base + (base >> 3) * mantissa;
    ++p;
  }
  const size_t idBytes = kDictionaryIdBytes[descriptor & 3];
  header->dictionaryId = uint32_t(LoadLe(p, idBytes));
  p += idBytes;
  const size_t sizeBytes = ContentSizeBytes(descriptor);
  header->hasContentSize = sizeBytes != 0;
  // A two-byte field is stored less 256, since one byte already covers 0 to 255: a stored 0 means
  // 256.
  header->contentSize = LoadLe(p, sizeBytes) + (sizeBytes == 2 ? 256 : 0);
  // This has to follow the content size, because no window byte was read for such a frame.
  if (SingleSegment(descriptor)) header->windowSize = header->contentSize;
  header->hasChecksum = (descriptor >> 2) & 1;
  return kStatusOk;
}

} // namespace selvane::core
