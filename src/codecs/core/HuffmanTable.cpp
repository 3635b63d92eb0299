// Canonical code assignment and the two-level table fill.
#include "codecs/core/HuffmanTable.h"

namespace selvane::core::huffman {

namespace {

constexpr unsigned kMaxSymbols = 320;

uint32_t ReverseBits(uint32_t code, unsigned length) {
  uint32_t reversed = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) reversed = reversed << 1 | (code & 1);
  return reversed;
}

// Fills every slot of a table of 2^tableBits entries whose low `length` bits
// are `index`.
void Replicate(uint32_t *table, unsigned tableBits, uint32_t index, unsigned length, uint32_t entry) {
  for (uint32_t k = index; k < (1u << tableBits); k += 1u << length) table[k] = entry;
}

} // namespace

Status BuildTable(const uint8_t *lengths, unsigned count, const uint32_t *symbols, unsigned rootBits,
                  uint32_t *table, size_t capacity) {
  if (count > kMaxSymbols || (size_t{1} << rootBits) > capacity) return kStatusBadParameter;
  unsigned perLength[kMaxCodeLength + 1] = {};
  for (unsigned s = 0; s < count; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;

  // Room left in the code space: negative means over-full, positive incomplete.
  int32_t room = 1;
  unsigned used = 0;
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    room = room * 2 - static_cast<int32_t>(perLength[len]);
    if (room < 0) return kStatusDataError;
    used += perLength[len];
  }
  if (room > 0) {
    if (used > 1 || (used == 1 && perLength[1] != 1)) return kStatusDataError;
    Replicate(table, rootBits, 0, 0, 0);
  }

  // Symbols ordered by code length, then by value: the canonical order.
  unsigned offset[kMaxCodeLength + 2] = {};
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = offset[len] + perLength[len];
  uint16_t sorted[kMaxSymbols];
  for (unsigned s = 0; s < count; ++s)
    if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);

  const uint32_t rootMask = (1u << rootBits) - 1;
  size_t next = size_t{1} << rootBits;  // where the next subtable goes
  uint32_t subPrefix = ~0u;
  size_t subBase = 0;
  unsigned subBits = 0;
  uint32_t code = 0;
  for (unsigned n = 0; n < used; ++n) {
    const unsigned s = sorted[n];
    const unsigned len = lengths[s];
    const uint32_t reversed = ReverseBits(code, len);
    if (len <= rootBits) {
      Replicate(table, rootBits, reversed, len, symbols[s] | len);
    } else {
      if ((reversed & rootMask) != subPrefix) {
        // A new subtable, wide enough for every longer code that shares this
        // prefix (they follow in canonical order).
        subPrefix = reversed & rootMask;
        subBits = len - rootBits;
        int32_t left = 1 << subBits;
        while (subBits + rootBits < kMaxCodeLength) {
          left -= static_cast<int32_t>(perLength[subBits + rootBits]);
          if (left <= 0) break;
          ++subBits;
          left <<= 1;
        }
        subBase = next;
        next += size_t{1} << subBits;
        if (next > capacity) return kStatusDataError;
        table[subPrefix] = SymbolEntry(kSubtable, static_cast<uint32_t>(subBase), subBits) | rootBits;
      }
      Replicate(table + subBase, subBits, reversed >> rootBits, len - rootBits, symbols[s] | (len - rootBits));
    }
    --perLength[len];
    ++code;
    if (n + 1 < used) code <<= lengths[sorted[n + 1]] - len;
  }
  return kStatusOk;
}

} // namespace selvane::core::huffman
