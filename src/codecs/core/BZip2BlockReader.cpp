// Header fields, tables and symbol decoding of one BZip2 block.
#include "codecs/core/BZip2BlockReader.h"

#include <cstring>

namespace selvane::core {

Status BZip2BlockReader::Read(BZip2BitReader &in, BZip2Block &block) {
  block.storedCrc = in.Read(32);
  if (in.ReadBit()) return in.Overrun() ? in.EndStatus() : kStatusUnsupported;
  block.origPtr = in.Read(24);
  Status s = ReadSymbolMap(in);
  if (s == kStatusOk) s = ReadSelectors(in);
  if (s == kStatusOk) s = ReadTables(in);
  if (s == kStatusOk) s = ReadSymbols(in, block);
  // Bits made up past the end may have led anywhere: the end of input is
  // the cause whatever they led to.
  return in.Overrun() ? in.EndStatus() : s;
}

Status BZip2BlockReader::ReadSymbolMap(BZip2BitReader &in) {
  const uint32_t ranges = in.Read(16);
  inUse_ = 0;
  for (unsigned r = 0; r < 16; r++) {
    if ((ranges & (0x8000u >> r)) == 0) continue;
    const uint32_t values = in.Read(16);
    for (unsigned v = 0; v < 16; v++)
      if (values & (0x8000u >> v)) symbolToByte_[inUse_++] = uint8_t(r * 16 + v);
  }
  return inUse_ == 0 ? kStatusDataError : kStatusOk;
}

Status BZip2BlockReader::ReadSelectors(BZip2BitReader &in) {
  tableCount_ = in.Read(3);
  selectorCount_ = in.Read(15);
  if (tableCount_ < 2 || tableCount_ > kMaxTables || selectorCount_ == 0) return kStatusDataError;
  // Each selector is the move-to-front position of its table, in unary.
  uint8_t order[kMaxTables] = {0, 1, 2, 3, 4, 5};
  for (unsigned i = 0; i < selectorCount_; i++) {
    unsigned pos = 0;
    while (in.ReadBit())
      if (++pos == tableCount_) return kStatusDataError;
    const uint8_t table = order[pos];
    std::memmove(order + 1, order, pos);
    order[0] = table;
    selectors_[i] = table;
  }
  return kStatusOk;
}

Status BZip2BlockReader::ReadTables(BZip2BitReader &in) {
  const unsigned symbols = inUse_ + 2;  // RUNA, RUNB, positions 1.. of the list, end of block
  uint8_t lengths[BZip2Huffman::kMaxSymbols];
  for (unsigned t = 0; t < tableCount_; t++) {
    // Each length is the previous one (the first: a 5-bit start) adjusted
    // by steps of one: bits 10 add one, bits 11 take one away, 0 ends.
    unsigned len = in.Read(5);
    for (unsigned s = 0; s < symbols; s++) {
      for (;;) {
        if (len < 1 || len > BZip2Huffman::kMaxLength) return kStatusDataError;
        if (!in.ReadBit()) break;
        len = in.ReadBit() ? len - 1 : len + 1;
      }
      lengths[s] = uint8_t(len);
    }
    const Status s = tables_[t].Build(lengths, symbols);
    if (s != kStatusOk) return s;
  }
  return kStatusOk;
}

Status BZip2BlockReader::ReadSymbols(BZip2BitReader &in, BZip2Block &block) {
  std::memset(block.counts, 0, sizeof block.counts);
  const uint32_t capacity = block.Capacity();
  uint8_t *const out = block.bytes.get();
  uint32_t *const counts = block.counts;
  uint8_t list[256];
  std::memcpy(list, symbolToByte_, inUse_);
  const uint32_t endOfBlock = inUse_ + 1;

  uint32_t n = 0;
  uint32_t run = 0;          // pending copies of list[0]
  uint32_t runWeight = 1;    // what the next RUNA adds (RUNB adds twice that)
  for (unsigned group = 0;; group++) {
    if (group >= selectorCount_ || in.Overrun()) return kStatusDataError;
    const BZip2Huffman &table = tables_[selectors_[group]];
    for (unsigned k = 0; k < kGroupSize; k++) {
      in.Ensure(BZip2Huffman::kMaxLength);
      const uint32_t e = table.Decode(in.Peek(BZip2Huffman::kMaxLength));
      if (e == 0) return kStatusDataError;
      in.Skip(e & 31);
      const uint32_t sym = e >> 5;
      if (sym <= 1) {
        // Zero runs in bijective base 2: RUNA is digit 1, RUNB digit 2.
        run += runWeight << sym;
        runWeight <<= 1;
        if (run > capacity - n) return kStatusDataError;
        continue;
      }
      if (run != 0) {
        std::memset(out + n, list[0], run);
        counts[list[0]] += run;
        n += run;
        run = 0;
        runWeight = 1;
      }
      if (sym == endOfBlock) {
        block.size = n;
        return kStatusOk;
      }
      if (n == capacity) return kStatusDataError;
      const unsigned pos = sym - 1;
      const uint8_t b = list[pos];
      std::memmove(list + 1, list, pos);
      list[0] = b;
      out[n++] = b;
      counts[b]++;
    }
  }
}

} // namespace selvane::core
