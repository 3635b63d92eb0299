// Decoding tables for the canonical prefix codes of Deflate. A code is read
// least-significant bit first, so the table is indexed by the next `rootBits`
// input bits; codes longer than that continue in a subtable that the root
// entry points to. One 32-bit entry says everything about one code:
//   bits 0-3   how many input bits the code takes at this table level
//   bits 4-8   extra bits that follow the code (or a subtable's index bits)
//   bits 9-13  what the code is (the kind flags below; none: an unused code)
//   bits 16-31 its value: a literal byte, a length or distance base, or the
//              subtable's offset
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core::huffman {

constexpr unsigned kMaxCodeLength = 15;

constexpr uint32_t kLiteral = 1u << 9;
constexpr uint32_t kLength = 1u << 10;
constexpr uint32_t kEndOfBlock = 1u << 11;
constexpr uint32_t kSubtable = 1u << 12;
constexpr uint32_t kDistance = 1u << 13;

// What a symbol decodes to, without its code length: `flags` one kind flag.
constexpr uint32_t SymbolEntry(uint32_t flags, uint32_t value, uint32_t extraBits = 0) {
  return flags | extraBits << 4 | value << 16;
}

inline unsigned EntryBits(uint32_t entry) { return entry & 15; }
inline unsigned EntryExtraBits(uint32_t entry) { return (entry >> 4) & 31; }
inline uint32_t EntryValue(uint32_t entry) { return entry >> 16; }

// Fills `table` (room for `capacity` entries, the root part first) for the
// code given by `lengths[count]` (0: symbol unused; at most 15), where symbol
// s decodes to `symbols[s]`. An over-full code is bad data, and so is an
// incomplete one, except a code of at most one symbol (of length 1), which
// the format permits; its unused half, and a code with no symbol at all,
// decode to entries with no kind flag.
Status BuildTable(const uint8_t *lengths, unsigned count, const uint32_t *symbols, unsigned rootBits,
                  uint32_t *table, size_t capacity);

} // namespace selvane::core::huffman
