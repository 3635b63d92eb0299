// Sequence decoding reads, per command, the offset, match length and literal
// length values, then updates the literal length, match length and offset
// states; the commands run as they are decoded.
#include "codecs/core/ZstdSequences.h"

#include <cstring>

#include "codecs/core/ByteOrder.h"
#include "codecs/core/Prefetch.h"

namespace selvane::core {

namespace {

struct KindInfo {
  unsigned maxSymbol;
  unsigned maxLog;
  unsigned defaultLog;
  const int8_t *defaultCounts;
  unsigned defaultSymbols;
};

constexpr int8_t kDefaultLiteralCounts[36] = {4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2, 2,
                                              2, 2, 2, 2, 2, 2, 2, 3, 2, 1, 1, 1, 1, 1, -1, -1, -1, -1};
constexpr int8_t kDefaultMatchCounts[53] = {1, 4, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1};
constexpr int8_t kDefaultOffsetCounts[29] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1};

// Indexed by kind: literal lengths, offsets, match lengths.
constexpr KindInfo kKinds[3] = {{35, 9, 6, kDefaultLiteralCounts, 36},
                                {31, 8, 5, kDefaultOffsetCounts, 29},
                                {52, 9, 6, kDefaultMatchCounts, 53}};

// Extra bits of the literal length codes from 16 and the match length codes
// from 32; below those the code is the value itself (plus 3 for matches).
constexpr uint8_t kLiteralExtra[20] = {1, 1, 1, 1, 2, 2, 3, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint8_t kMatchExtra[21] = {1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

enum Mode { kPredefined = 0, kRle = 1, kCompressed = 2, kRepeat = 3 };

// Copies in 16-byte steps; may write up to 15 bytes past `dst + size`.
inline void WideCopy(uint8_t *dst, const uint8_t *src, size_t size) {
  uint8_t *const end = dst + size;
  do {
    std::memcpy(dst, src, 16);
    dst += 16;
    src += 16;
  } while (dst < end);
}

// An LZ copy from `offset` bytes back; may write up to 15 bytes past the end.
inline void CopyMatch(uint8_t *dst, size_t offset, size_t size) {
  const uint8_t *src = dst - offset;
  if (offset >= 16) return WideCopy(dst, src, size);
  if (offset < 8) {
    // Repeat the pattern byte by byte until it spans at least 8 bytes; from
    // there a period of `offset` times k allows 8-byte steps.
    const size_t period = offset * (16 / offset);
    size_t head = size < period ? size : period;
    for (size_t i = 0; i < head; ++i) dst[i] = src[i];
    if (head == size) return;
    dst += head;
    size -= head;
    src = dst - period;
  }
  uint8_t *const end = dst + size;
  do {
    std::memcpy(dst, src, 8);
    dst += 8;
    src += 8;
  } while (dst < end);
}

} // namespace

ZstdSequences::ZstdSequences() {
  uint32_t base = 16;
  for (unsigned code = 0; code < 36; ++code) {
    literalBase_[code] = code < 16 ? code : base;
    if (code >= 16) base += 1u << kLiteralExtra[code - 16];
  }
  base = 35;
  for (unsigned code = 0; code < 53; ++code) {
    matchBase_[code] = code < 32 ? code + 3 : base;
    if (code >= 32) base += 1u << kMatchExtra[code - 32];
  }
  for (unsigned kind = 0; kind < kKindCount; ++kind) {
    FseDistribution dist;
    const KindInfo &info = kKinds[kind];
    for (unsigned s = 0; s < info.defaultSymbols; ++s) dist.counts[s] = info.defaultCounts[s];
    dist.symbolCount = info.defaultSymbols;
    dist.accuracyLog = info.defaultLog;
    FillRows(Kind(kind), dist, predefined_[kind]);
  }
  ResetFrame();
}

void ZstdSequences::ResetFrame() {
  for (Table &table : tables_) table.rows = nullptr;
  repeat_[0] = 1;
  repeat_[1] = 4;
  repeat_[2] = 8;
}

void ZstdSequences::FillRows(Kind kind, const FseDistribution &dist, ZstdSequenceRow *rows) const {
  FseRow fse[1u << kZstdFseMaxLog];
  BuildFseTable(dist, fse);
  for (unsigned u = 0; u < 1u << dist.accuracyLog; ++u) {
    const unsigned code = fse[u].symbol;
    ZstdSequenceRow &row = rows[u];
    row.nextBase = fse[u].nextBase;
    row.nbBits = fse[u].nbBits;
    if (kind == kOffsets) {
      row.baseValue = uint32_t{1} << code;
      row.extraBits = uint8_t(code);
    } else if (kind == kLiteralLengths) {
      row.baseValue = literalBase_[code];
      row.extraBits = code < 16 ? 0 : kLiteralExtra[code - 16];
    } else {
      row.baseValue = matchBase_[code];
      row.extraBits = code < 32 ? 0 : kMatchExtra[code - 32];
    }
  }
}

Status ZstdSequences::ReadTable(Kind kind, unsigned mode, const uint8_t *src, size_t size, size_t *used) {
  Table &table = tables_[kind];
  const KindInfo &info = kKinds[kind];
  *used = 0;
  switch (mode) {
    case kPredefined:
      table.rows = predefined_[kind];
      table.log = info.defaultLog;
      return kStatusOk;
    case kRle: {
      if (size < 1 || src[0] > info.maxSymbol) return kStatusDataError;
      FseDistribution dist;
      dist.counts[src[0]] = 1;
      for (unsigned s = 0; s < src[0]; ++s) dist.counts[s] = 0;
      dist.symbolCount = src[0] + 1u;
      dist.accuracyLog = 0;
      FillRows(kind, dist, table.own);
      table.rows = table.own;
      table.log = 0;
      *used = 1;
      return kStatusOk;
    }
    case kCompressed: {
      FseDistribution dist;
      const Status st = ReadFseDistribution(src, size, info.maxSymbol, info.maxLog, &dist, used);
      if (st != kStatusOk) return st;
      FillRows(kind, dist, table.own);
      table.rows = table.own;
      table.log = dist.accuracyLog;
      return kStatusOk;
    }
    default:
      return table.rows ? kStatusOk : kStatusDataError;
  }
}

Status ZstdSequences::Decode(const uint8_t *src, size_t size, const ZstdLiterals &literals, ZstdBlockOutput *out) {
  if (size < 1) return kStatusDataError;
  uint32_t count = src[0];
  size_t pos = 1;
  if (count >= 128) {
    if (count == 255) {
      if (size < 3) return kStatusDataError;
      count = LoadLe16(src + 1) + 0x7F00u;
      pos = 3;
    } else {
      if (size < 2) return kStatusDataError;
      count = ((count - 128) << 8) + src[1];
      pos = 2;
    }
  }
  if (count == 0) {
    // Only literals; the tables stay as they were.
    if (literals.size > size_t(out->limit - out->pos)) return kStatusDataError;
    std::memcpy(out->pos, literals.data, literals.size);
    out->pos += literals.size;
    return kStatusOk;
  }
  if (pos >= size) return kStatusDataError;
  const unsigned modes = src[pos++];
  if (modes & 3) return kStatusDataError;
  const unsigned kindModes[kKindCount] = {modes >> 6, (modes >> 4) & 3, (modes >> 2) & 3};
  for (unsigned kind = 0; kind < kKindCount; ++kind) {
    size_t used = 0;
    const Status st = ReadTable(Kind(kind), kindModes[kind], src + pos, size - pos, &used);
    if (st != kStatusOk) return st;
    pos += used;
  }
  ZstdBitReader bits;
  const Status st = bits.Init(src + pos, size - pos);
  if (st != kStatusOk) return st;
  return Execute(bits, count, literals, out);
}

Status ZstdSequences::Execute(ZstdBitReader bits, uint32_t count, const ZstdLiterals &literals,
                              ZstdBlockOutput *out) {
  const ZstdSequenceRow *const llRows = tables_[kLiteralLengths].rows;
  const ZstdSequenceRow *const ofRows = tables_[kOffsets].rows;
  const ZstdSequenceRow *const mlRows = tables_[kMatchLengths].rows;
  uint32_t llState = bits.Read(tables_[kLiteralLengths].log);
  uint32_t ofState = bits.Read(tables_[kOffsets].log);
  uint32_t mlState = bits.Read(tables_[kMatchLengths].log);
  uint32_t rep0 = repeat_[0], rep1 = repeat_[1], rep2 = repeat_[2];
  const uint8_t *lit = literals.data;
  const uint8_t *const litEnd = literals.data + literals.size;
  uint8_t *op = out->pos;
  uint8_t *const limit = out->limit;
  const uint8_t *const historyStart = out->historyStart;
  const uint64_t window = out->window;

  // Commands are decoded a few ahead of their execution, and the bytes each
  // match will read are fetched into the cache meanwhile: far matches in a
  // large window would otherwise stall on memory one by one.
  struct Command {
    size_t literalLength, matchLength, offset;  // offset 0: invalid
  };
  constexpr uint32_t kAhead = 8;
  Command ahead[kAhead];
  uintptr_t plannedPos = uintptr_t(op);
  const uint32_t lead = count < kAhead ? count : kAhead;
  for (uint32_t step = 0, decoded = 0; step < count + lead; ++step) {
    if (step >= lead) {
      const Command c = ahead[(step - lead) % kAhead];
      if (c.literalLength > size_t(litEnd - lit) || c.literalLength + c.matchLength > size_t(limit - op))
        return kStatusDataError;
      WideCopy(op, lit, c.literalLength);
      op += c.literalLength;
      lit += c.literalLength;
      // Offset 0 wraps to the largest value and fails too.
      if (c.offset - 1 >= size_t(op - historyStart) || c.offset > window) return kStatusDataError;
      CopyMatch(op, c.offset, c.matchLength);
      op += c.matchLength;
    }
    if (decoded == count) continue;
    bits.Refill();
    const ZstdSequenceRow ll = llRows[llState];
    const ZstdSequenceRow of = ofRows[ofState];
    const ZstdSequenceRow ml = mlRows[mlState];
    const unsigned extra = of.extraBits + ml.extraBits + ll.extraBits;
    const uint32_t offsetValue = of.baseValue + bits.Read(of.extraBits);
    if (extra > 57) bits.Refill();
    Command &c = ahead[decoded % kAhead];
    c.matchLength = ml.baseValue + bits.Read(ml.extraBits);
    c.literalLength = ll.baseValue + bits.Read(ll.extraBits);
    if (offsetValue > 3) {
      c.offset = offsetValue - 3;
      rep2 = rep1;
      rep1 = rep0;
      rep0 = uint32_t(c.offset);
    } else {
      // With no literals before the match, the repeat codes shift by one and
      // code 3 means the most recent offset minus one.
      const unsigned index = offsetValue - (c.literalLength != 0);
      if (index != 0) {
        const uint32_t picked = index == 1 ? rep1 : index == 2 ? rep2 : rep0 - 1;
        if (index != 1) rep2 = rep1;
        rep1 = rep0;
        rep0 = picked;
      }
      c.offset = rep0;
    }
    plannedPos += c.literalLength;
    Prefetch(reinterpret_cast<const void *>(plannedPos - c.offset));
    plannedPos += c.matchLength;
    if (++decoded == count) continue;
    if (extra > 31) bits.Refill();
    llState = ll.nextBase + bits.Read(ll.nbBits);
    mlState = ml.nextBase + bits.Read(ml.nbBits);
    ofState = of.nextBase + bits.Read(of.nbBits);
  }
  if (!bits.Finished()) return kStatusDataError;

  const size_t rest = size_t(litEnd - lit);
  if (rest > size_t(limit - op)) return kStatusDataError;
  std::memcpy(op, lit, rest);
  out->pos = op + rest;
  repeat_[0] = rep0;
  repeat_[1] = rep1;
  repeat_[2] = rep2;
  return kStatusOk;
}

} // namespace selvane::core
