// The PPMd variant H context model (Shkarin) as the 7z PPMd method uses it:
// a tree of contexts up to the configured order, binary contexts with their
// adaptive probabilities, secondary escape estimation (SEE), and a restart
// from scratch whenever the memory block is exhausted. The model is shared by
// the decoder and the test encoder: they drive it through the coding steps
// below, which must be called in exactly the same order on both sides.
#pragma once
#include <array>
#include <cstdint>

#include "codecs/core/CoreTypes.h"
#include "codecs/core/Prefetch.h"
#include "codecs/core/Ppmd7SubAllocator.h"

namespace selvane::core {

// A symbol seen in a context: its frequency and the context that follows it
// (or, before that context exists, the place in the text where it was seen).
// The successor is split so that a state is 6 bytes with 2-byte alignment.
struct [[gnu::may_alias]] Ppmd7State {
  uint8_t Symbol;
  uint8_t Freq;
  uint16_t SuccessorLow;
  uint16_t SuccessorHigh;

  uint32_t Successor() const { return SuccessorLow | (uint32_t{SuccessorHigh} << 16); }
  void SetSuccessor(uint32_t ref) {
    SuccessorLow = static_cast<uint16_t>(ref);
    SuccessorHigh = static_cast<uint16_t>(ref >> 16);
  }
};

// One unit. A context with one symbol keeps that state in place of SummFreq
// and Stats, which saves a unit for the most common kind of context.
struct [[gnu::may_alias]] Ppmd7Context {
  uint16_t NumStats;
  uint16_t SummFreq;
  uint32_t Stats;
  uint32_t Suffix;

  Ppmd7State *OneState() { return reinterpret_cast<Ppmd7State *>(&SummFreq); }
};

static_assert(sizeof(Ppmd7State) == 6, "states are packed 6-byte records");
static_assert(sizeof(Ppmd7Context) == Ppmd7SubAllocator::kUnitSize, "a context is one unit");

// Adaptive escape frequency for one class of masked contexts.
struct Ppmd7See {
  uint16_t Summ;
  uint8_t Shift;
  uint8_t Count;
};

class Ppmd7Model {
public:
  static constexpr unsigned kMinOrder = 2;
  static constexpr unsigned kMaxOrder = 64;
  static constexpr unsigned kMaxFreq = 124;
  static constexpr unsigned kIntBits = 7;
  static constexpr unsigned kPeriodBits = 7;
  // Binary contexts code against this total.
  static constexpr unsigned kBinTotalBits = kIntBits + kPeriodBits;
  static constexpr unsigned kBinScale = 1u << kBinTotalBits;

  // kStatusUnsupported for a size outside the sub-allocator's range,
  // kStatusOutOfMemory when the block cannot be had. A block of the same size
  // is kept, so one model serves stream after stream.
  Status Allocate(uint32_t memorySize) { return mem_.Allocate(memorySize); }
  bool IsAllocated() const { return mem_.IsAllocated(); }
  uint32_t MemorySize() const { return mem_.Size(); }

  // Starts a fresh model of the given order in the allocated block:
  // kStatusUnsupported for an order outside kMinOrder..kMaxOrder (the context
  // chains are walked with room for kMaxOrder states), kStatusBadParameter
  // when no block is allocated.
  Status Init(unsigned maxOrder);

  // --- Coding steps ---------------------------------------------------------

  Ppmd7Context *MinContext() const { return minContext_; }
  // Asks for the context that follows `s` while the range decoder and the
  // update still run: the next symbol starts by reading it, and it is rarely
  // in the cache.
  void PrefetchSuccessor(const Ppmd7State *s) const { Prefetch(mem_.Ptr<uint8_t>(s->Successor())); }
  Ppmd7State *Stats(const Ppmd7Context *c) const { return mem_.Ptr<Ppmd7State>(c->Stats); }

  // The probability (of kBinScale) that a binary context's symbol comes next,
  // chosen by the symbol's frequency, the suffix's size, the high bits of the
  // previous and of this symbol, the last success and (bit 31 of the run
  // length moved to 0x20) whether the run of successes is still negative.
  uint16_t &BinaryProbability() {
    Ppmd7State *s = minContext_->OneState();
    hiBitsFlag_ = kHighBitsFlag[foundState_->Symbol];
    const unsigned suffixStats = mem_.Ptr<Ppmd7Context>(minContext_->Suffix)->NumStats;
    return binSumm_[s->Freq - 1][prevSuccess_ + kBinSuffixIndex[suffixStats - 1] + hiBitsFlag_ +
                                 2 * kHighBitsFlag[s->Symbol] + ((static_cast<uint32_t>(runLength_) >> 26) & 0x20)];
  }
  // After a binary context's symbol came: raises its probability.
  static void UpdateBinaryHit(uint16_t &prob) { prob = static_cast<uint16_t>(prob + (1u << kIntBits) - Mean(prob)); }
  // After a binary context escaped: lowers its probability and sets the
  // initial escape estimate for the states the coming update adds.
  void OnBinaryEscape(uint16_t &prob) {
    prob = static_cast<uint16_t>(prob - Mean(prob));
    initEsc_ = kExpEscape[prob >> 10];
    prevSuccess_ = 0;
  }
  // After the most probable state of a context with several states missed.
  void OnFirstMiss() { prevSuccess_ = 0; }
  // After a context with several states escaped.
  void OnMultiEscape() { hiBitsFlag_ = kHighBitsFlag[foundState_->Symbol]; }

  // Walks to the nearest shorter context with more than `numMasked` states;
  // false when there is none (the escape from the root is the end mark).
  bool EscapeToSuffix(unsigned numMasked) {
    do {
      orderFall_++;
      if (minContext_->Suffix == 0) return false;
      minContext_ = mem_.Ptr<Ppmd7Context>(minContext_->Suffix);
    } while (minContext_->NumStats == numMasked);
    return true;
  }

  // The escape frequency of the current context with `numMasked` of its
  // states excluded, and the SEE cell that produced it.
  Ppmd7See *MakeEscapeFreq(unsigned numMasked, uint32_t *escFreq) {
    const unsigned numStats = minContext_->NumStats;
    if (numStats == 256) {
      *escFreq = 1;
      return &dummySee_;
    }
    const unsigned nonMasked = numStats - numMasked;
    const unsigned suffixStats = mem_.Ptr<Ppmd7Context>(minContext_->Suffix)->NumStats;
    Ppmd7See *see = see_[kStatsToSeeIndex[nonMasked - 1]] + (nonMasked < suffixStats - numStats) +
                    2 * unsigned{minContext_->SummFreq < 11 * numStats} + 4 * unsigned{numMasked > nonMasked} +
                    hiBitsFlag_;
    const unsigned r = see->Summ >> see->Shift;
    see->Summ = static_cast<uint16_t>(see->Summ - r);
    *escFreq = r + (r == 0);
    return see;
  }
  // A symbol was found after masking: the SEE cell escaped less than guessed.
  static void UpdateSee(Ppmd7See *see) {
    if (see->Shift < kPeriodBits && --see->Count == 0) {
      see->Summ = static_cast<uint16_t>(see->Summ << 1);
      see->Count = static_cast<uint8_t>(3 << see->Shift++);
    }
  }

  // Updates after coding state `s` of the current context: the first state of
  // a multi-state context, another state of it, the state of a binary
  // context, or a state found in a suffix after escapes.
  void UpdateFirst(Ppmd7State *s) {
    foundState_ = s;
    prevSuccess_ = 2u * s->Freq > minContext_->SummFreq;
    runLength_ += static_cast<int32_t>(prevSuccess_);
    minContext_->SummFreq = static_cast<uint16_t>(minContext_->SummFreq + 4);
    s->Freq = static_cast<uint8_t>(s->Freq + 4);
    if (s->Freq > kMaxFreq) Rescale();
    NextContext();
  }
  void UpdateOther(Ppmd7State *s) {
    foundState_ = s;
    s->Freq = static_cast<uint8_t>(s->Freq + 4);
    minContext_->SummFreq = static_cast<uint16_t>(minContext_->SummFreq + 4);
    if (s[0].Freq > s[-1].Freq) {
      SwapStates(&s[0], &s[-1]);
      foundState_ = --s;
      if (s->Freq > kMaxFreq) Rescale();
    }
    NextContext();
  }
  void UpdateBinary(Ppmd7State *s) {
    foundState_ = s;
    s->Freq = static_cast<uint8_t>(s->Freq + (s->Freq < 128 ? 1 : 0));
    prevSuccess_ = 1;
    runLength_++;
    NextContext();
  }
  void UpdateAfterEscape(Ppmd7State *s) {
    foundState_ = s;
    s->Freq = static_cast<uint8_t>(s->Freq + 4);
    minContext_->SummFreq = static_cast<uint16_t>(minContext_->SummFreq + 4);
    if (s->Freq > kMaxFreq) Rescale();
    runLength_ = initRunLength_;
    UpdateModel();
  }

private:
  static constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
  static constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
  // 8 for symbols with the high bits set: they form a class of their own.
  static constexpr std::array<uint8_t, 256> kHighBitsFlag = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned i = 0x40; i < 256; i++) t[i] = 8;
    return t;
  }();
  // Suffix size class of a binary context's probability cell.
  static constexpr std::array<uint8_t, 256> kBinSuffixIndex = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; i++) t[i] = static_cast<uint8_t>(i < 2 ? 2 * i : i < 11 ? 4 : 6);
    return t;
  }();
  // SEE row of a context by its count of unmasked states.
  static constexpr std::array<uint8_t, 256> kStatsToSeeIndex = [] {
    std::array<uint8_t, 256> t{};
    unsigned i = 0;
    for (; i < 3; i++) t[i] = static_cast<uint8_t>(i);
    for (unsigned m = i, k = 1; i < 256; i++) {
      t[i] = static_cast<uint8_t>(m);
      if (--k == 0) k = (++m) - 2;
    }
    return t;
  }();

  static unsigned Mean(unsigned prob) { return (prob + (1u << (kPeriodBits - 2))) >> kPeriodBits; }
  static void SwapStates(Ppmd7State *a, Ppmd7State *b) {
    const Ppmd7State t = *a;
    *a = *b;
    *b = t;
  }
  Ppmd7Context *Context(uint32_t ref) const { return mem_.Ptr<Ppmd7Context>(ref); }

  void NextContext() {
    const uint32_t successor = foundState_->Successor();
    // A successor above the text is a context; one inside it is raw history.
    if (orderFall_ == 0 && mem_.Ptr<uint8_t>(successor) > mem_.Text()) {
      minContext_ = maxContext_ = Context(successor);
    } else {
      UpdateModel();
    }
  }
  void RestartModel();
  Ppmd7Context *CreateSuccessors(bool skip);
  void UpdateModel();
  void Rescale();

  Ppmd7SubAllocator mem_;
  Ppmd7Context *minContext_ = nullptr;
  Ppmd7Context *maxContext_ = nullptr;
  Ppmd7State *foundState_ = nullptr;
  unsigned orderFall_ = 0;
  unsigned initEsc_ = 0;
  unsigned prevSuccess_ = 0;
  unsigned maxOrder_ = 0;
  unsigned hiBitsFlag_ = 0;
  int32_t runLength_ = 0;
  int32_t initRunLength_ = 0;
  Ppmd7See dummySee_ = {};
  Ppmd7See see_[25][16] = {};
  uint16_t binSumm_[128][64] = {};
};

} // namespace selvane::core
