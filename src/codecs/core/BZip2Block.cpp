// The inverse Burrows-Wheeler transform of a BZip2 block and its CRC check.
#include "codecs/core/BZip2Block.h"

#include <new>

#include "codecs/core/BZip2Crc.h"
#include "codecs/core/BZip2Rle1.h"

namespace selvane::core {

Status BZip2Block::Reserve(uint32_t capacity) {
  if (capacity_ >= capacity) return kStatusOk;
  // Both at once or neither, so a failure leaves a usable smaller block.
  std::unique_ptr<uint8_t[]> b(new (std::nothrow) uint8_t[capacity]);
  std::unique_ptr<uint32_t[]> l(new (std::nothrow) uint32_t[capacity]);
  if (!b || !l) return kStatusOutOfMemory;
  bytes = std::move(b);
  links = std::move(l);
  capacity_ = capacity;
  return kStatusOk;
}

Status BZip2Block::Finish() {
  if (origPtr >= size) return kStatusDataError;
  // Row i of the sorted rotations ends in bytes[i]; the rows that end in
  // byte c are, in order, the rows that start with c. So the row that follows
  // row i in the text is the next free slot among those starting with bytes[i].
  uint32_t start[256];
  uint32_t sum = 0;
  for (unsigned c = 0; c < 256; c++) {
    start[c] = sum;
    sum += counts[c];
  }
  uint32_t *const link = links.get();
  for (uint32_t i = 0; i < size; i++) link[i] = bytes[i];
  for (uint32_t i = 0; i < size; i++) link[start[link[i] & 0xFF]++] |= i << 8;
  uint32_t row = link[origPtr] >> 8;
  for (uint32_t i = 0; i < size; i++) {
    const uint32_t v = link[row];
    bytes[i] = uint8_t(v);
    row = v >> 8;
  }

  BZip2Rle1 output(bytes.get(), size);
  uint8_t piece[16384];
  uint32_t crc = 0;
  for (size_t n; (n = output.Fill(piece, sizeof piece)) != 0;) crc = BZip2CrcUpdate(crc, piece, n);
  return crc == storedCrc ? kStatusOk : kStatusChecksumError;
}

} // namespace selvane::core
