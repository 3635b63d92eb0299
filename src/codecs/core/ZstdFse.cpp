// The distribution is a sequence of variable-width counts: each takes just
// enough bits for the points still unassigned, small values one bit fewer.
#include "codecs/core/ZstdFse.h"

#include "codecs/core/ZstdBitReader.h"

namespace selvane::core {

namespace {

// Little-endian bits from the front of a byte range; reads past the end
// see zeros and are caught by the caller's length check.
class ForwardBits {
public:
  ForwardBits(const uint8_t *src, size_t size) : src_(src), size_(size) {}

  uint32_t Peek(unsigned n) const {
    uint32_t v = 0;
    const size_t first = pos_ >> 3;
    for (size_t i = 0; i < 4 && first + i < size_; ++i) v |= uint32_t{src_[first + i]} << (8 * i);
    return (v >> (pos_ & 7)) & ((1u << n) - 1);
  }
  void Skip(unsigned n) { pos_ += n; }
  uint32_t Read(unsigned n) {
    const uint32_t v = Peek(n);
    pos_ += n;
    return v;
  }
  size_t BytesUsed() const { return (pos_ + 7) >> 3; }

private:
  const uint8_t *src_;
  size_t size_;
  size_t pos_ = 0;
};

} // namespace

Status ReadFseDistribution(const uint8_t *src, size_t size, unsigned maxSymbol, unsigned maxLog,
                           FseDistribution *dist, size_t *used) {
  ForwardBits in(src, size);
  const unsigned log = in.Read(4) + 5;
  if (log > maxLog) return kStatusDataError;
  int remaining = 1 << log;
  unsigned symbol = 0;
  while (remaining > 0) {
    if (symbol > maxSymbol) return kStatusDataError;
    // Values 0 .. remaining + 1 are possible; those below `lowCount` fit in
    // one bit less than the full width.
    const uint32_t maxValue = uint32_t(remaining) + 1;
    const unsigned width = ZstdBitReader::HighBit(maxValue) + 1;
    const uint32_t lowCount = (1u << width) - 1 - maxValue;
    uint32_t value = in.Peek(width - 1);
    if (value < lowCount) {
      in.Skip(width - 1);
    } else {
      value = in.Read(width);
      if (value >= 1u << (width - 1)) value -= lowCount;
    }
    const int count = int(value) - 1;
    dist->counts[symbol++] = int16_t(count);
    remaining -= count < 0 ? 1 : count;
    if (count == 0) {
      // Zero counts are followed by 2-bit repeat flags for more zeros.
      for (;;) {
        const unsigned repeat = in.Read(2);
        if (symbol + repeat > maxSymbol + 1) return kStatusDataError;
        for (unsigned i = 0; i < repeat; ++i) dist->counts[symbol++] = 0;
        if (repeat != 3) break;
      }
    }
  }
  if (in.BytesUsed() > size) return kStatusDataError;
  dist->symbolCount = symbol;
  dist->accuracyLog = log;
  *used = in.BytesUsed();
  return kStatusOk;
}

void BuildFseTable(const FseDistribution &dist, FseRow *table) {
  const unsigned size = 1u << dist.accuracyLog;
  uint16_t next[kZstdFseMaxSymbols];
  // "Less than one" symbols take the last rows, one each.
  unsigned high = size - 1;
  for (unsigned s = 0; s < dist.symbolCount; ++s) {
    if (dist.counts[s] == -1) {
      table[high--].symbol = uint8_t(s);
      next[s] = 1;
    } else {
      next[s] = uint16_t(dist.counts[s]);
    }
  }
  // The others are spread over the remaining rows with a fixed odd step,
  // which visits every row once.
  const unsigned step = (size >> 1) + (size >> 3) + 3;
  unsigned pos = 0;
  for (unsigned s = 0; s < dist.symbolCount; ++s) {
    for (int i = 0; i < dist.counts[s]; ++i) {
      table[pos].symbol = uint8_t(s);
      do pos = (pos + step) & (size - 1);
      while (pos > high);
    }
  }
  // In state order, a symbol's first rows read one bit more than its last.
  for (unsigned u = 0; u < size; ++u) {
    const unsigned n = next[table[u].symbol]++;
    const unsigned nbBits = dist.accuracyLog - ZstdBitReader::HighBit(n);
    table[u].nbBits = uint8_t(nbBits);
    table[u].nextBase = uint16_t((n << nbBits) - size);
  }
}

} // namespace selvane::core
