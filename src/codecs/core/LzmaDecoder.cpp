// LZMA decoding: an adaptive binary range decoder over the literal, match and
// repeat-match model, writing into a circular dictionary window. The hot loop
// runs only while a whole worst-case symbol of input is at hand, so it never
// checks input bounds; the last few bytes of a piece go through a small
// carry-over buffer after a read-only measuring pass proves a symbol complete.
#include "codecs/core/LzmaDecoder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "codecs/core/ByteOrder.h"
#include "codecs/core/Prefetch.h"

#define SELVANE_INLINE inline __attribute__((always_inline))

namespace selvane::core {
namespace {

constexpr uint32_t kTopValue = 1u << 24;
constexpr unsigned kNumBitModelTotalBits = 11;
constexpr uint32_t kBitModelTotal = 1u << kNumBitModelTotalBits;
constexpr unsigned kNumMoveBits = 5;
constexpr uint16_t kProbInit = kBitModelTotal / 2;

constexpr uint32_t kNumStates = 12;
constexpr uint32_t kNumPosStatesMax = 16;
constexpr uint32_t kNumLitStates = 7;  // states below this follow a literal
constexpr uint32_t kMatchMinLen = 2;
constexpr uint32_t kEndPosModelIndex = 14;
constexpr uint32_t kNumFullDistances = 1u << (kEndPosModelIndex >> 1);
constexpr uint32_t kNumAlignBits = 4;

// Length coder: choice, choice2, low[16][8], mid[16][8], high[256].
constexpr uint32_t kLenChoice = 0;
constexpr uint32_t kLenChoice2 = 1;
constexpr uint32_t kLenLow = 2;
constexpr uint32_t kLenMid = kLenLow + (kNumPosStatesMax << 3);
constexpr uint32_t kLenHigh = kLenMid + (kNumPosStatesMax << 3);
constexpr uint32_t kLenCoderSize = kLenHigh + 256;

constexpr uint32_t kIsMatch = 0;
constexpr uint32_t kIsRep = kIsMatch + (kNumStates << 4);
constexpr uint32_t kIsRepG0 = kIsRep + kNumStates;
constexpr uint32_t kIsRepG1 = kIsRepG0 + kNumStates;
constexpr uint32_t kIsRepG2 = kIsRepG1 + kNumStates;
constexpr uint32_t kIsRep0Long = kIsRepG2 + kNumStates;
constexpr uint32_t kPosSlot = kIsRep0Long + (kNumStates << 4);
constexpr uint32_t kSpecPos = kPosSlot + (4u << 6);
constexpr uint32_t kAlign = kSpecPos + kNumFullDistances - kEndPosModelIndex;
constexpr uint32_t kLenCoder = kAlign + (1u << kNumAlignBits);
constexpr uint32_t kRepLenCoder = kLenCoder + kLenCoderSize;
constexpr uint32_t kLiteral = kRepLenCoder + kLenCoderSize;

constexpr size_t NumProbs(unsigned lc, unsigned lp) { return kLiteral + (size_t(0x300) << (lc + lp)); }

constexpr uint32_t kEndMarkRemain = ~uint32_t(0);  // remainLen_ value once the end mark is decoded
constexpr uint32_t kMinWindow = 1u << 12;
constexpr size_t kWindowSlack = kLzmaWindowSlack;  // see CopyShort
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "CopyShort keeps the bytes after a piece by their order");

// Next state after a literal, by current state.
constexpr uint8_t kLiteralNextState[kNumStates] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

// `ifSet` where `mask` is ~0, `ifClear` where it is 0, without a branch.
SELVANE_INLINE uint32_t Select(uint32_t mask, uint32_t ifClear, uint32_t ifSet) {
  return ifClear ^ ((ifClear ^ ifSet) & mask);
}

// The two children of a bit-tree node, read before the node's bit is known
// and picked once it is (mask ~0: the second).
struct ChildProbs {
  uint32_t first = 0, second = 0;
  SELVANE_INLINE void Load(const uint16_t *children) {
    first = children[0];
    second = children[1];
  }
  SELVANE_INLINE uint32_t Pick(uint32_t mask) const { return Select(mask, first, second); }
};

// The same in one register, for 32-bit builds: with two, the compiler ran out
// of registers, spilled both children and kept the range decoder's `code` on
// the stack, a store and a load on every bit's dependency chain. With one it
// spills half as much and keeps `code` in a register for part of a literal.
// The first child sits in the low half, the xor of both in the high half. On
// x86-64 the extra zero-extension on the chain costs about 2%, so it keeps
// two registers.
struct PackedChildProbs {
  uint32_t packed = 0;
  SELVANE_INLINE void Load(const uint16_t *children) {
    std::memcpy(&packed, children, 4);
    packed ^= packed << 16;
  }
  SELVANE_INLINE uint32_t Pick(uint32_t mask) const { return (packed ^ ((packed >> 16) & mask)) & 0xFFFFu; }
};

using TreeChildProbs = std::conditional_t<(sizeof(void *) < 8), PackedChildProbs, ChildProbs>;

// Range decoder whose fields the compiler keeps in registers once inlined;
// the caller guarantees enough input for the symbol being decoded.
struct RangeDecoder {
  uint32_t range;
  uint32_t code;
  const uint8_t *buf;

  SELVANE_INLINE void Normalize() {
    if (range < kTopValue) {
      range <<= 8;
      code = (code << 8) | *buf++;
    }
  }
  // Branching bit: for decisions the code branches on anyway.
  SELVANE_INLINE bool Bit(uint16_t *prob) {
    const uint32_t p = *prob;
    const uint32_t bound = (range >> kNumBitModelTotalBits) * p;
    bool bit;
    if (code < bound) {
      range = bound;
      *prob = uint16_t(p + ((kBitModelTotal - p) >> kNumMoveBits));
      bit = false;
    } else {
      range -= bound;
      code -= bound;
      *prob = uint16_t(p - (p >> kNumMoveBits));
      bit = true;
    }
    Normalize();
    return bit;
  }
  // Branch-free bit for bit trees; returns 0 or ~0. Moving the probability
  // 1/32 of the way towards 2048 (bit 0) or 31 (bit 1) with an arithmetic
  // shift equals the usual p + ((2048 - p) >> 5) and p - (p >> 5).
  SELVANE_INLINE uint32_t BitMask(uint16_t *prob) { return BitMaskOf(prob, *prob); }
  SELVANE_INLINE uint32_t BitMaskOf(uint16_t *prob, uint32_t p) {
    const uint32_t bound = (range >> kNumBitModelTotalBits) * p;
    const uint32_t mask = 0u - uint32_t(code >= bound);
    range = (mask != 0) ? range - bound : bound;
    code -= bound & mask;
    const int32_t target = int32_t((mask & (31u - kBitModelTotal)) + kBitModelTotal);
    *prob = uint16_t(int32_t(p) + ((target - int32_t(p)) >> kNumMoveBits));
    Normalize();
    return mask;
  }
  // Both children's probabilities are read before the bit is known: the next
  // bit's multiplication then waits for a select instead of a load whose
  // address depends on the bit, which is most of a literal's time.
  template <unsigned kBits>
  SELVANE_INLINE uint32_t Tree(uint16_t *probs) {
    uint32_t sym = 1, p = probs[1];
    // Unrolled, which -O2 does not do by itself: the 32-bit build otherwise
    // keeps the counter on the stack and spills more of the decoder's state.
#pragma GCC unroll 8
    for (unsigned i = 0; i < kBits; i++) {
      TreeChildProbs children;
      if (i + 1 < kBits) children.Load(probs + 2 * sym);
      const uint32_t mask = BitMaskOf(probs + sym, p);
      sym = (sym << 1) - mask;
      p = children.Pick(mask);
    }
    return sym - (1u << kBits);
  }
  SELVANE_INLINE uint32_t ReverseTree(uint16_t *probs, unsigned bits) {
    uint32_t m = 1, sym = 0;
    for (unsigned i = 0; i < bits; i++) {
      const uint32_t mask = BitMask(probs + m);
      m = (m << 1) - mask;
      sym |= (mask & 1u) << i;
    }
    return sym;
  }
  SELVANE_INLINE uint32_t Direct(unsigned bits) {
    uint32_t v = 0;
    do {
      range >>= 1;
      code -= range;
      const uint32_t t = 0u - (code >> 31);  // ~0 when the bit is 0
      code += range & t;
      v = (v << 1) + (t + 1);
      Normalize();
    } while (--bits != 0);
    return v;
  }
  SELVANE_INLINE uint32_t Length(uint16_t *probs, uint32_t posState) {
    if (!Bit(probs + kLenChoice)) return Tree<3>(probs + kLenLow + (posState << 3));
    if (!Bit(probs + kLenChoice2)) return 8 + Tree<3>(probs + kLenMid + (posState << 3));
    return 16 + Tree<8>(probs + kLenHigh);
  }
};

// Read-only twin of the range decoder for measuring one symbol: it never reads
// past `end` and remembers whether it would have needed to.
struct RangeMeter {
  uint32_t range;
  uint32_t code;
  const uint8_t *buf;
  const uint8_t *end;
  bool shortOfInput = false;

  void Normalize() {
    if (range >= kTopValue) return;
    if (buf == end) {
      shortOfInput = true;
      range = kTopValue;  // keeps the walk bounded; the result is discarded
      return;
    }
    range <<= 8;
    code = (code << 8) | *buf++;
  }
  uint32_t Bit(const uint16_t *prob) {
    const uint32_t bound = (range >> kNumBitModelTotalBits) * *prob;
    uint32_t bit = 0;
    if (code < bound) {
      range = bound;
    } else {
      range -= bound;
      code -= bound;
      bit = 1;
    }
    Normalize();
    return bit;
  }
  uint32_t Tree(const uint16_t *probs, unsigned bits) {
    uint32_t sym = 1;
    for (unsigned i = 0; i < bits; i++) sym = (sym << 1) | Bit(probs + sym);
    return sym - (1u << bits);
  }
  void ReverseTree(const uint16_t *probs, unsigned bits) {
    uint32_t m = 1;
    for (unsigned i = 0; i < bits; i++) m = (m << 1) | Bit(probs + m);
  }
  void Direct(unsigned bits) {
    for (; bits != 0; bits--) {
      range >>= 1;
      if (code >= range) code -= range;
      Normalize();
    }
  }
  uint32_t Length(const uint16_t *probs, uint32_t posState) {
    if (!Bit(probs + kLenChoice)) return Tree(probs + kLenLow + (posState << 3), 3);
    if (!Bit(probs + kLenChoice2)) return 8 + Tree(probs + kLenMid + (posState << 3), 3);
    return 16 + Tree(probs + kLenHigh, 8);
  }
};

// Copies len < 8 bytes from s to d, at least 8 bytes apart or s ahead of d,
// as one 8-byte load and store that writes the bytes after the piece back
// unchanged: no loop of unpredictable length. Both may reach 7 bytes into
// the window's slack.
SELVANE_INLINE void CopyShort(uint8_t *d, const uint8_t *s, size_t len) {
  uint64_t from, to;
  std::memcpy(&from, s, 8);
  std::memcpy(&to, d, 8);
  const uint64_t keep = ~uint64_t(0) << (8 * len);
  to = (from & ~keep) | (to & keep);
  std::memcpy(d, &to, 8);
}

// Asks for the line holding the byte `back` bytes behind dicPos, if the
// window reaches that far.
SELVANE_INLINE void PrefetchBehind(const uint8_t *dic, size_t dicBufSize, size_t dicPos, size_t back) {
  if (back > dicBufSize) return;
  Prefetch(dic + (dicPos >= back ? dicPos - back : dicPos + dicBufSize - back));
}

// Copies `len` bytes from `distance + 1` back; the source may wrap around the
// window, the destination never does (the caller bounds it by the limit).
SELVANE_INLINE void CopyMatch(uint8_t *dic, size_t dicBufSize, size_t dicPos, uint32_t distance,
                              size_t len) {
  const size_t back = size_t(distance) + 1;
  size_t src = dicPos >= back ? dicPos - back : dicPos + dicBufSize - back;
  uint8_t *d = dic + dicPos;
  if (src + len <= dicBufSize) {
    const uint8_t *s = dic + src;
    if (back >= 8) {
      // After a wrap the source can lie fewer than 8 bytes ahead of the
      // destination: each piece is loaded whole before it is stored, as
      // memmove would copy it. Spelled out because a 32-bit build calls
      // memmove for every 8 bytes instead of inlining it.
      for (; len >= 8; len -= 8, d += 8, s += 8) {
        uint64_t piece;
        std::memcpy(&piece, s, 8);
        std::memcpy(d, &piece, 8);
      }
      if (len != 0) CopyShort(d, s, len);
      return;
    }
    if (back == 1) {
      std::memset(d, *s, len);
      return;
    }
    for (; len != 0; len--) *d++ = *s++;
    return;
  }
  for (; len != 0; len--) {
    *d++ = dic[src];
    if (++src == dicBufSize) src = 0;
  }
}

} // namespace

Status ParseLzmaProps(const uint8_t *data, size_t size, LzmaProps *props) {
  if (size < kLzmaPropsSize) return kStatusUnsupported;
  unsigned d = data[0];
  if (d >= 9 * 5 * 5) return kStatusUnsupported;
  props->lc = d % 9;
  d /= 9;
  props->lp = d % 5;
  props->pb = d / 5;
  props->dictSize = LoadLe32(data + 1);
  return kStatusOk;
}

LzmaDecoder::~LzmaDecoder() {
  AlignedFree(probs_);
  FreeWindow();
}

Status LzmaDecoder::AllocateModel(size_t numProbs) {
  if (probs_ && numProbs_ == numProbs) return kStatusOk;
  AlignedFree(probs_);
  numProbs_ = 0;
  probs_ = static_cast<uint16_t *>(AlignedAlloc(numProbs * sizeof(uint16_t)));
  if (!probs_) return kStatusOutOfMemory;
  numProbs_ = numProbs;
  return kStatusOk;
}

void LzmaDecoder::FreeWindow() {
  if (ownsWindow_) PageFree(dic_, dicBufSize_ + kWindowSlack);
  dic_ = nullptr;
  dicBufSize_ = 0;
  ownsWindow_ = true;
}

void LzmaDecoder::UseFlatWindow(uint8_t *buffer, size_t size) {
  FreeWindow();
  dic_ = buffer;
  dicBufSize_ = size;
  ownsWindow_ = false;
  // A larger copy of a full buffer: nothing has wrapped, every distance up
  // to the output so far is valid again.
  if (processedPos_ < size) checkDicSize_ = 0;
}

Status LzmaDecoder::AllocateWindow(uint32_t dictSize, uint64_t outputCap) {
  uint64_t size = std::min<uint64_t>(dictSize, outputCap);
  size = std::max<uint64_t>(size, kMinWindow);
  if (size > SIZE_MAX - kWindowSlack) return kStatusOutOfMemory;
  if (!dic_ || !ownsWindow_ || dicBufSize_ != size) {
    FreeWindow();
    dic_ = static_cast<uint8_t *>(PageAlloc(size_t(size) + kWindowSlack));
    if (!dic_) return kStatusOutOfMemory;
    dicBufSize_ = size_t(size);
  }
  distanceLimit_ = dicBufSize_;
  return kStatusOk;
}

Status LzmaDecoder::Allocate(const uint8_t *props, size_t size, uint64_t outputCap) {
  LzmaProps p;
  Status res = ParseLzmaProps(props, size, &p);
  if (res != kStatusOk) return res;
  res = AllocateModel(NumProbs(p.lc, p.lp));
  if (res == kStatusOk) res = AllocateWindow(p.dictSize, outputCap);
  if (res != kStatusOk) return res;
  lc_ = p.lc;
  lp_ = p.lp;
  pb_ = p.pb;
  Init();
  return kStatusOk;
}

Status LzmaDecoder::AllocateForLzma2(uint32_t dictSize, uint64_t outputCap) {
  Status res = AllocateModel(NumProbs(4, 0));
  if (res == kStatusOk) res = AllocateWindow(dictSize, outputCap);
  if (res != kStatusOk) return res;
  Init();
  return kStatusOk;
}

Status LzmaDecoder::AllocateForLzma2Flat(uint32_t dictSize, uint8_t *buffer, size_t size) {
  const Status res = AllocateModel(NumProbs(4, 0));
  if (res != kStatusOk) return res;
  UseFlatWindow(buffer, size);
  distanceLimit_ = dictSize;
  Init();
  return kStatusOk;
}

void LzmaDecoder::Init() {
  dicPos_ = 0;
  ResetDictionary();
  ResetState();
}

void LzmaDecoder::ResetDictionary() {
  processedPos_ = 0;
  checkDicSize_ = 0;
}

Status LzmaDecoder::SetLiteralProps(unsigned lc, unsigned lp, unsigned pb) {
  if (lc > 8 || lp > 4 || pb > 4 || NumProbs(lc, lp) > numProbs_) return kStatusUnsupported;
  lc_ = lc;
  lp_ = lp;
  pb_ = pb;
  return kStatusOk;
}

void LzmaDecoder::ResetState() {
  std::fill(probs_, probs_ + NumProbs(lc_, lp_), kProbInit);
  state_ = 0;
  reps_[0] = reps_[1] = reps_[2] = reps_[3] = 0;
  remainLen_ = 0;
  finished_ = false;
  failed_ = false;
  StartChunk();
}

void LzmaDecoder::StartChunk() {
  needInitRc_ = true;
  tempSize_ = 0;
}

void LzmaDecoder::AppendUncompressed(const uint8_t *data, size_t size) {
  std::memcpy(dic_ + dicPos_, data, size);
  dicPos_ += size;
  processedPos_ += uint32_t(size);
  NoteProgress();
}

void LzmaDecoder::NoteProgress() {
  if (checkDicSize_ == 0 && processedPos_ >= dicBufSize_) checkDicSize_ = uint32_t(dicBufSize_);
}

void LzmaDecoder::CopyPending(size_t limit) {
  const size_t len = std::min<size_t>(remainLen_, limit - dicPos_);
  CopyMatch(dic_, dicBufSize_, dicPos_, reps_[0], len);
  dicPos_ += len;
  processedPos_ += uint32_t(len);
  remainLen_ -= uint32_t(len);
  NoteProgress();
}

// Decodes whole symbols while output room remains and `buf` is before
// `bufLimit` (always at least one symbol). A match that does not fit below
// `limit` is left in remainLen_.
Status LzmaDecoder::DecodeReal(size_t limit, const uint8_t *&bufRef, const uint8_t *bufLimit) {
  uint16_t *const probs = probs_;
  uint8_t *const dic = dic_;
  const size_t dicBufSize = dicBufSize_;
  const size_t distanceLimit = distanceLimit_;
  size_t dicPos = dicPos_;
  uint32_t state = state_;
  uint32_t rep0 = reps_[0], rep1 = reps_[1], rep2 = reps_[2], rep3 = reps_[3];
  uint32_t processedPos = processedPos_;
  const uint32_t checkDicSize = checkDicSize_;
  const uint32_t pbMask = (1u << pb_) - 1;
  const uint32_t lpMask = (0x100u << lp_) - (0x100u >> lc_);
  const unsigned lc = lc_;
  RangeDecoder rc{range_, code_, bufRef};
  Status result = kStatusOk;

  do {
    const uint32_t posState = processedPos & pbMask;
    if (!rc.Bit(probs + kIsMatch + (state << 4) + posState)) {
      uint16_t *prob = probs + kLiteral;
      if (processedPos != 0 || checkDicSize != 0) {
        const uint32_t prevByte = dic[(dicPos == 0 ? dicBufSize : dicPos) - 1];
        prob += 3 * ((((processedPos << 8) + prevByte) & lpMask) << lc);
      }
      processedPos++;
      // Eight bits always: counted loops unroll and end without a mispredicted branch.
      uint32_t sym = 1;
      if (state < kNumLitStates) {
        sym = rc.Tree<8>(prob);
      } else {
        const size_t back = size_t(rep0) + 1;
        uint32_t matchByte = dic[dicPos >= back ? dicPos - back : dicPos + dicBufSize - back];
        uint32_t offs = 0x100;
        for (int i = 0; i < 8; i++) {
          matchByte <<= 1;
          const uint32_t bit = matchByte & offs;
          const uint32_t mask = rc.BitMask(prob + offs + bit + sym);
          sym = (sym << 1) - mask;
          offs &= ~(bit ^ (mask & 0x100u));
        }
      }
      dic[dicPos++] = uint8_t(sym);
      state = kLiteralNextState[state];
      continue;
    }

    // One length decoder for both kinds of match keeps a single unrolled copy.
    const bool isRep = rc.Bit(probs + kIsRep + state);
    if (isRep) {
      if (processedPos == 0 && checkDicSize == 0) {
        result = kStatusDataError;
        break;
      }
      if (!rc.Bit(probs + kIsRepG0 + state)) {
        if (!rc.Bit(probs + kIsRep0Long + (state << 4) + posState)) {
          const size_t back = size_t(rep0) + 1;
          dic[dicPos] = dic[dicPos >= back ? dicPos - back : dicPos + dicBufSize - back];
          dicPos++;
          processedPos++;
          state = state < kNumLitStates ? 9 : 11;
          continue;
        }
      } else {
        uint32_t distance;
        if (!rc.Bit(probs + kIsRepG1 + state)) {
          distance = rep1;
        } else {
          if (!rc.Bit(probs + kIsRepG2 + state)) {
            distance = rep2;
          } else {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
      }
      state = state < kNumLitStates ? 8 : 11;
    }
    uint32_t len = rc.Length(probs + (isRep ? kRepLenCoder : kLenCoder), posState);
    if (!isRep) {
      const uint32_t lenState = len < 3 ? len : 3;
      const uint32_t slot = rc.Tree<6>(probs + kPosSlot + (lenState << 6));
      uint32_t distance = slot;
      if (slot >= 4) {
        const unsigned numDirectBits = (slot >> 1) - 1;
        distance = (2 | (slot & 1)) << numDirectBits;
        if (slot < kEndPosModelIndex) {
          distance += rc.ReverseTree(probs + kSpecPos + distance - slot - 1, numDirectBits);
        } else {
          distance += rc.Direct(numDirectBits - kNumAlignBits) << kNumAlignBits;
          // A distant source is rarely in the cache, and the align bits move
          // it by at most 15 bytes: its lines load while they decode.
          PrefetchBehind(dic, dicBufSize, dicPos, size_t(distance) + 16);
          PrefetchBehind(dic, dicBufSize, dicPos, size_t(distance) + 1);
          distance += rc.ReverseTree(probs + kAlign, kNumAlignBits);
          if (distance == 0xFFFFFFFFu) {
            remainLen_ = kEndMarkRemain;
            break;
          }
        }
      }
      if (distance >= (checkDicSize == 0 ? processedPos : checkDicSize) || distance >= distanceLimit) {
        result = kStatusDataError;
        break;
      }
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      rep0 = distance;
      state = state < kNumLitStates ? 7 : 10;
    }

    len += kMatchMinLen;
    const size_t room = limit - dicPos;
    const size_t now = len < room ? len : room;
    CopyMatch(dic, dicBufSize, dicPos, rep0, now);
    dicPos += now;
    processedPos += uint32_t(now);
    remainLen_ = len - uint32_t(now);
  } while (dicPos < limit && rc.buf < bufLimit);

  bufRef = rc.buf;
  range_ = rc.range;
  code_ = rc.code;
  dicPos_ = dicPos;
  state_ = state;
  reps_[0] = rep0;
  reps_[1] = rep1;
  reps_[2] = rep2;
  reps_[3] = rep3;
  processedPos_ = processedPos;
  NoteProgress();
  return result;
}

LzmaDecoder::SymbolKind LzmaDecoder::MeasureSymbol(const uint8_t *buf, size_t size) const {
  RangeMeter rc{range_, code_, buf, buf + size};
  const uint32_t posState = processedPos_ & ((1u << pb_) - 1);
  const uint32_t state = state_;
  SymbolKind kind;
  if (!rc.Bit(probs_ + kIsMatch + (state << 4) + posState)) {
    kind = SymbolKind::kLiteral;
    const uint16_t *prob = probs_ + kLiteral;
    if (processedPos_ != 0 || checkDicSize_ != 0) {
      const uint32_t lpMask = (0x100u << lp_) - (0x100u >> lc_);
      const uint32_t prevByte = dic_[(dicPos_ == 0 ? dicBufSize_ : dicPos_) - 1];
      prob += 3 * ((((processedPos_ << 8) + prevByte) & lpMask) << lc_);
    }
    uint32_t sym = 1;
    if (state < kNumLitStates) {
      sym = rc.Tree(prob, 8);
    } else {
      const size_t back = size_t(reps_[0]) + 1;
      uint32_t matchByte = dic_[dicPos_ >= back ? dicPos_ - back : dicPos_ + dicBufSize_ - back];
      uint32_t offs = 0x100;
      do {
        matchByte <<= 1;
        const uint32_t bit = matchByte & offs;
        const uint32_t b = rc.Bit(prob + offs + bit + sym);
        sym = (sym << 1) | b;
        offs &= ~(bit ^ (b << 8));
      } while (sym < 0x100);
    }
  } else if (!rc.Bit(probs_ + kIsRep + state)) {
    kind = SymbolKind::kMatch;
    const uint32_t len = rc.Length(probs_ + kLenCoder, posState);
    const uint32_t slot = rc.Tree(probs_ + kPosSlot + ((len < 3 ? len : 3) << 6), 6);
    if (slot >= 4) {
      const unsigned numDirectBits = (slot >> 1) - 1;
      const uint32_t base = (2 | (slot & 1)) << numDirectBits;
      if (slot < kEndPosModelIndex) {
        rc.ReverseTree(probs_ + kSpecPos + base - slot - 1, numDirectBits);
      } else {
        rc.Direct(numDirectBits - kNumAlignBits);
        rc.ReverseTree(probs_ + kAlign, kNumAlignBits);
      }
    }
  } else {
    kind = SymbolKind::kRep;
    bool shortRep = false;
    if (!rc.Bit(probs_ + kIsRepG0 + state)) {
      shortRep = !rc.Bit(probs_ + kIsRep0Long + (state << 4) + posState);
    } else if (rc.Bit(probs_ + kIsRepG1 + state)) {
      rc.Bit(probs_ + kIsRepG2 + state);
    }
    if (!shortRep) rc.Length(probs_ + kRepLenCoder, posState);
  }
  return rc.shortOfInput ? SymbolKind::kIncomplete : kind;
}

Status LzmaDecoder::DecodeToDic(size_t dicLimit, const uint8_t *src, size_t *srcLen,
                             LzmaFinishMode finishMode, LzmaStatus *status) {
  size_t inSize = *srcLen;
  *srcLen = 0;
  *status = kLzmaStatusNotSpecified;
  if (failed_) return kStatusDataError;
  if (finished_) {
    *status = kLzmaStatusFinishedWithMark;
    return kStatusOk;
  }
  if (dicLimit > dicBufSize_ || dicLimit < dicPos_) return kStatusBadParameter;
  auto fail = [this]() {
    failed_ = true;
    return kStatusDataError;
  };

  if (needInitRc_) {
    for (; tempSize_ < 5 && inSize > 0; inSize--, (*srcLen)++) temp_[tempSize_++] = *src++;
    if (tempSize_ > 0 && temp_[0] != 0) return fail();
    if (tempSize_ < 5) {
      *status = kLzmaStatusNeedsMoreInput;
      return kStatusOk;
    }
    code_ = LoadBe32(temp_ + 1);
    range_ = 0xFFFFFFFFu;
    if (code_ == range_) return fail();
    tempSize_ = 0;
    needInitRc_ = false;
  }

  for (;;) {
    if (remainLen_ != 0 && remainLen_ != kEndMarkRemain) CopyPending(dicLimit);
    if (remainLen_ == kEndMarkRemain) {
      finished_ = true;
      *status = kLzmaStatusFinishedWithMark;
      return kStatusOk;
    }
    bool checkEndMark = false;
    if (dicPos_ >= dicLimit) {
      if (remainLen_ == 0 && code_ == 0) {
        *status = kLzmaStatusMaybeFinishedWithoutMark;
        return kStatusOk;
      }
      if (finishMode == kLzmaFinishAny) {
        *status = kLzmaStatusNotFinished;
        return kStatusOk;
      }
      if (remainLen_ != 0) {
        *status = kLzmaStatusNotFinished;
        return fail();
      }
      checkEndMark = true;  // only the end mark may follow
    }

    if (tempSize_ == 0 && inSize >= kMaxSymbolInput && !checkEndMark) {
      const uint8_t *buf = src;
      const Status res = DecodeReal(dicLimit, buf, src + inSize - kMaxSymbolInput + 1);
      const size_t used = size_t(buf - src);
      src += used;
      inSize -= used;
      *srcLen += used;
      if (res != kStatusOk) return fail();
      continue;
    }

    // Near the end of the offered input: collect one symbol's worth of bytes.
    const size_t old = tempSize_;
    const size_t add = std::min(kMaxSymbolInput - old, inSize);
    std::memcpy(temp_ + old, src, add);
    const SymbolKind kind = MeasureSymbol(temp_, old + add);
    if (kind == SymbolKind::kIncomplete) {
      if (old + add == kMaxSymbolInput) return fail();
      tempSize_ = old + add;
      *srcLen += add;
      *status = kLzmaStatusNeedsMoreInput;
      return kStatusOk;
    }
    if (checkEndMark && kind != SymbolKind::kMatch) {
      *status = kLzmaStatusNotFinished;
      return fail();
    }
    const uint8_t *buf = temp_;
    const Status res = DecodeReal(dicLimit, buf, temp_);
    const size_t used = size_t(buf - temp_);
    if (used < old) return fail();  // cannot happen: the kept bytes were too few
    src += used - old;
    inSize -= used - old;
    *srcLen += used - old;
    tempSize_ = 0;
    if (res != kStatusOk) return fail();
  }
}

} // namespace selvane::core
