// The literals section that opens a compressed Zstandard block: raw bytes,
// one byte repeated, or Huffman-coded with a new or the previous tree.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"
#include "codecs/core/ZstdHuffman.h"

namespace selvane::core {

struct ZstdLiterals {
  const uint8_t *data = nullptr;
  size_t size = 0;
};

// Reads the section at the front of `src` (a block's content, readable 32
// bytes past its end so raw literals can be copied in wide steps). Decoded
// literals go to `buffer`, which holds `maxSize` bytes and 32 more; raw ones
// are used in place. `*used` gets the section's size.
Status ReadLiteralsSection(const uint8_t *src, size_t size, size_t maxSize, HuffmanTable *huffman, uint8_t *buffer,
                           ZstdLiterals *literals, size_t *used);

} // namespace selvane::core
