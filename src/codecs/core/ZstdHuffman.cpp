// Weights become code lengths (maxBits + 1 - weight); codes are handed out
// from the lowest weight up, so a symbol of weight w owns 2^(w-1) adjacent
// rows of the lookup table.
#include "codecs/core/ZstdHuffman.h"

#include "codecs/core/ByteOrder.h"
#include "codecs/core/ZstdBitReader.h"
#include "codecs/core/ZstdFse.h"

namespace selvane::core {

namespace {

constexpr unsigned kMaxWeights = 255;  // the last symbol's weight is implied
constexpr unsigned kWeightsMaxLog = 6;

// FSE-compressed weights: two states over one table take turns; the run ends
// when a state update reads past the stream's start, and the other state's
// symbol is the last weight.
Status ReadCompressedWeights(const uint8_t *src, size_t size, uint8_t *weights, unsigned *count) {
  FseDistribution dist;
  size_t used = 0;
  Status st = ReadFseDistribution(src, size, kZstdHuffmanMaxBits, kWeightsMaxLog, &dist, &used);
  if (st != kStatusOk) return st;
  FseRow table[1u << kWeightsMaxLog];
  BuildFseTable(dist, table);
  ZstdBitReader bits;
  st = bits.Init(src + used, size - used);
  if (st != kStatusOk) return st;
  unsigned state[2];
  state[0] = bits.Read(dist.accuracyLog);
  state[1] = bits.Read(dist.accuracyLog);
  bits.Refill();
  if (bits.Overflowed()) return kStatusDataError;
  unsigned n = 0;
  for (unsigned turn = 0;; turn ^= 1) {
    if (n + 2 > kMaxWeights) return kStatusDataError;
    const FseRow row = table[state[turn]];
    weights[n++] = row.symbol;
    state[turn] = row.nextBase + bits.Read(row.nbBits);
    bits.Refill();
    if (bits.Overflowed()) {
      weights[n++] = table[state[turn ^ 1]].symbol;
      break;
    }
  }
  *count = n;
  return kStatusOk;
}

} // namespace

Status ReadHuffmanTable(const uint8_t *src, size_t size, HuffmanTable *table, size_t *used) {
  if (size == 0) return kStatusDataError;
  uint8_t weights[kMaxWeights + 1];
  unsigned count = 0;
  const unsigned header = src[0];
  if (header >= 128) {
    count = header - 127;
    const size_t bytes = (count + 1) / 2;
    if (bytes + 1 > size) return kStatusDataError;
    for (unsigned i = 0; i < count; ++i) weights[i] = (src[1 + i / 2] >> (i & 1 ? 0 : 4)) & 15;
    *used = 1 + bytes;
  } else {
    if (size_t{header} + 1 > size) return kStatusDataError;
    const Status st = ReadCompressedWeights(src + 1, header, weights, &count);
    if (st != kStatusOk) return st;
    *used = 1 + size_t{header};
  }

  // The implied last weight completes the sum of 2^(w-1) to a power of two.
  uint32_t total = 0;
  unsigned rankCount[kZstdHuffmanMaxBits + 2] = {};
  for (unsigned i = 0; i < count; ++i) {
    if (weights[i] > kZstdHuffmanMaxBits) return kStatusDataError;
    if (weights[i]) total += 1u << (weights[i] - 1);
    ++rankCount[weights[i]];
  }
  if (total == 0) return kStatusDataError;
  const unsigned maxBits = ZstdBitReader::HighBit(total) + 1;
  if (maxBits > kZstdHuffmanMaxBits) return kStatusDataError;
  const uint32_t rest = (1u << maxBits) - total;
  if (rest & (rest - 1)) return kStatusDataError;
  const unsigned lastWeight = ZstdBitReader::HighBit(rest) + 1;
  weights[count++] = uint8_t(lastWeight);
  ++rankCount[lastWeight];

  uint32_t rankStart[kZstdHuffmanMaxBits + 2];
  uint32_t next = 0;
  for (unsigned w = 1; w <= maxBits; ++w) {
    rankStart[w] = next;
    next += rankCount[w] << (w - 1);
  }
  for (unsigned s = 0; s < count; ++s) {
    const unsigned w = weights[s];
    if (w == 0) continue;
    const uint16_t row = uint16_t(s | (maxBits + 1 - w) << 8);
    uint16_t *dst = table->rows + rankStart[w];
    for (uint32_t i = 0; i < 1u << (w - 1); ++i) dst[i] = row;
    rankStart[w] += 1u << (w - 1);
  }
  table->maxBits = maxBits;
  return kStatusOk;
}

namespace {

inline void DecodeSymbol(ZstdBitReader &bits, const uint16_t *rows, unsigned shift, uint8_t *&out) {
  const uint16_t row = rows[bits.PeekTop(shift)];
  bits.Skip(row >> 8);
  *out++ = uint8_t(row);
}

// One stream, symbol by symbol, with the start of the stream checked.
Status DecodeTail(ZstdBitReader &bits, const uint16_t *rows, unsigned shift, uint8_t *out, uint8_t *end) {
  while (out < end) {
    bits.Refill();
    if (bits.Overflowed()) return kStatusDataError;
    DecodeSymbol(bits, rows, shift, out);
  }
  return bits.Finished() ? kStatusOk : kStatusDataError;
}

} // namespace

Status DecodeHuffmanLiterals(const HuffmanTable &table, const uint8_t *src, size_t size, bool fourStreams,
                             uint8_t *out, size_t count) {
  const uint16_t *rows = table.rows;
  const unsigned shift = 64 - table.maxBits;
  if (!fourStreams) {
    ZstdBitReader bits;
    Status st = bits.Init(src, size);
    if (st != kStatusOk) return st;
    uint8_t *const end = out + count;
    // Five symbols of at most 11 bits fit after each refill.
    while (end - out >= 5 && bits.Fast()) {
      for (int i = 0; i < 5; ++i) DecodeSymbol(bits, rows, shift, out);
      bits.Refill();
    }
    return DecodeTail(bits, rows, shift, out, end);
  }

  if (size < 10) return kStatusDataError;
  const size_t sizes[3] = {LoadLe16(src), LoadLe16(src + 2), LoadLe16(src + 4)};
  const size_t total = sizes[0] + sizes[1] + sizes[2] + 6;
  if (total >= size) return kStatusDataError;
  const size_t segment = (count + 3) / 4;
  if (segment * 3 > count) return kStatusDataError;
  ZstdBitReader bits[4];
  uint8_t *pos[4];
  uint8_t *ends[4];
  const uint8_t *streamStart = src + 6;
  for (int i = 0; i < 4; ++i) {
    const size_t streamSize = i < 3 ? sizes[i] : size - total;
    const Status st = bits[i].Init(streamStart, streamSize);
    if (st != kStatusOk) return st;
    streamStart += streamSize;
    pos[i] = out + segment * i;
    ends[i] = i < 3 ? pos[i] + segment : out + count;
  }
  // The four streams advance together so their lookups overlap; the last
  // segment is the shortest, so it bounds the shared loop.
  while (ends[3] - pos[3] >= 5 && bits[0].Fast() && bits[1].Fast() && bits[2].Fast() && bits[3].Fast()) {
    for (int k = 0; k < 5; ++k)
      for (int i = 0; i < 4; ++i) DecodeSymbol(bits[i], rows, shift, pos[i]);
    for (int i = 0; i < 4; ++i) bits[i].Refill();
  }
  for (int i = 0; i < 4; ++i) {
    const Status st = DecodeTail(bits[i], rows, shift, pos[i], ends[i]);
    if (st != kStatusOk) return st;
  }
  return kStatusOk;
}

} // namespace selvane::core
