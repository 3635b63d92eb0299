// Huffman-coded literals of Zstandard: the tree description (weights, direct
// or FSE-compressed), the lookup table built from it, and the decoding of one
// or four backward streams through that table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

constexpr unsigned kZstdHuffmanMaxBits = 11;

struct HuffmanTable {
  // Indexed by the next `maxBits` bits: symbol in the low byte, code length
  // in the high byte.
  uint16_t rows[1u << kZstdHuffmanMaxBits];
  unsigned maxBits = 0;  // 0: no table yet in this frame
};

// Reads a tree description from the front of `src`; `*used` gets its size.
Status ReadHuffmanTable(const uint8_t *src, size_t size, HuffmanTable *table, size_t *used);

// Decodes `count` literals from `src` into `out`, as four streams behind a
// jump table when `fourStreams` is set. Every stream must end exactly.
Status DecodeHuffmanLiterals(const HuffmanTable &table, const uint8_t *src, size_t size, bool fourStreams,
                             uint8_t *out, size_t count);

} // namespace selvane::core
