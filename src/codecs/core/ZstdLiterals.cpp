// The section header packs the type, the size format and one or two sizes
// into 1 to 5 little-endian bytes.
#include "codecs/core/ZstdLiterals.h"

#include <cstring>

#include "codecs/core/ByteOrder.h"

namespace selvane::core {

namespace {

enum LiteralsType { kRaw = 0, kRle = 1, kCompressed = 2, kTreeless = 3 };

} // namespace

Status ReadLiteralsSection(const uint8_t *src, size_t size, size_t maxSize, HuffmanTable *huffman, uint8_t *buffer,
                           ZstdLiterals *literals, size_t *used) {
  if (size < 1) return kStatusDataError;
  const unsigned type = src[0] & 3;
  const unsigned sizeFormat = (src[0] >> 2) & 3;
  if (type == kRaw || type == kRle) {
    size_t header = 1;
    // Formats 0 and 2 both mean a one-byte header: the upper format bit is then the lowest bit of
    // a 5-bit size, 0 to 31.
    size_t regenerated = src[0] >> 3;
    if (sizeFormat == 1 || sizeFormat == 3) {
      header = sizeFormat == 1 ? 2 : 3;
      if (size < header) return kStatusDataError;
      // Two bytes give a 12-bit size, three a 20-bit one: 0x54 0x02 is raw with format 1 and size
      // 5 | 2 << 4 = 37.
      regenerated = src[0] >> 4 | size_t{src[1]} << 4;
      if (header == 3) regenerated |= size_t{src[2]} << 12;
    }
    // Checked before the fill below, as a repeated byte could otherwise expand past `buffer`.
    if (regenerated > maxSize) return kStatusDataError;
    if (type == kRaw) {
      if (size - header < regenerated) return kStatusDataError;
      // No copy is made, so `src` must stay unchanged until the literals have been used.
      literals->data = src + header;
      *used = header + regenerated;
    } else {
      if (size - header < 1) return kStatusDataError;
      std::memset(buffer, src[header], regenerated);
      literals->data = buffer;
      *used = header + 1;
    }
    literals->size = regenerated;
    return kStatusOk;
  }

  // Huffman-coded: regenerated and compressed sizes of 10, 10, 14 or 18 bits.
  const size_t header = sizeFormat < 2 ? 3 : sizeFormat + 2;
  if (size < header) return kStatusDataError;
  // Type and format take 4 bits and the two sizes follow, so format 3 needs 4 + 2 * 18 = 40 bits,
  // exactly its 5 header bytes.
  const unsigned sizeBits = sizeFormat < 2 ? 10 : sizeFormat * 4 + 6;
  uint64_t fields = 0;
  for (size_t i = 0; i < header; ++i) fields |= uint64_t{src[i]} << (8 * i);
  const size_t mask = (size_t{1} << sizeBits) - 1;
  const size_t regenerated = size_t(fields >> 4) & mask;
  const size_t compressed = size_t(fields >> (4 + sizeBits)) & mask;
  if (regenerated > maxSize || compressed > size - header) return kStatusDataError;
  const uint8_t *stream = src + header;
  size_t streamSize = compressed;
  if (type == kCompressed) {
    size_t treeSize = 0;
    const Status st = ReadHuffmanTable(stream, streamSize, huffman, &treeSize);
    if (st != kStatusOk) return st;
    stream += treeSize;
    // The compressed size includes the tree. ReadHuffmanTable never reports more bytes than it was
    // given, so this cannot wrap.
    streamSize -= treeSize;
  } else if (huffman->maxBits == 0) {
    return kStatusDataError;  // no earlier tree to reuse
  }
  // Only format 0 is a single stream; format 1 has the same 10-bit sizes but four streams. A
  // treeless section decodes with the table left in `huffman` by an earlier one.
  const Status st = DecodeHuffmanLiterals(*huffman, stream, streamSize, sizeFormat != 0, buffer, regenerated);
  if (st != kStatusOk) return st;
  literals->data = buffer;
  literals->size = regenerated;
  *used = header + compressed;
  return kStatusOk;
}

} // namespace selvane::core
