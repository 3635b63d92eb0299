// The PPMd variant H model: restart, growth of the context tree after each
// symbol, and frequency rescaling.
#include "codecs/core/Ppmd7Model.h"

#include <cstring>

namespace selvane::core {

// Grows a tree of contexts linked by suffix, all held by reference inside one memory pool. A
// state's successor is either zero, a position in the stored text, or a real context, and
// UpdateModel turns text positions into contexts through CreateSuccessors when they are reached
// again. When the pool runs out, UpdateModel drops the whole tree through RestartModel and
// learning begins again. Init must succeed before anything is decoded, and Rescale works on the
// current context and found state alone.
Status Ppmd7Model::Init(unsigned maxOrder) {
  if (maxOrder < kMinOrder || maxOrder > kMaxOrder) return kStatusUnsupported;
  if (!mem_.IsAllocated()) return kStatusBadParameter;
  maxOrder_ = maxOrder;
  RestartModel();
  dummySee_.Shift = kPeriodBits;
  dummySee_.Summ = 0;
  dummySee_.Count = 64;
  return kStatusOk;
}

void Ppmd7Model::RestartModel() {
  mem_.Reset();
  orderFall_ = maxOrder_;
  // Minus the capped order, minus one: order 6 gives -7, order 64 gives -13.
  runLength_ = initRunLength_ = -static_cast<int32_t>(maxOrder_ < 12 ? maxOrder_ : 12) - 1;
  prevSuccess_ = 0;

  // The root: all 256 symbols once. A fresh block always has room for it.
  minContext_ = maxContext_ = static_cast<Ppmd7Context *>(mem_.AllocContext());
  minContext_->Suffix = 0;
  minContext_->NumStats = 256;
  // 256 symbols of frequency 1, plus 1 left over as the weight of an escape.
  minContext_->SummFreq = 256 + 1;
  Ppmd7State *stats = static_cast<Ppmd7State *>(mem_.AllocUnits(Ppmd7SubAllocator::UnitsToIndex(256 / 2)));
  minContext_->Stats = mem_.Ref(stats);
  foundState_ = stats;
  for (unsigned i = 0; i < 256; i++) {
    stats[i].Symbol = static_cast<uint8_t>(i);
    stats[i].Freq = 1;
    stats[i].SetSuccessor(0);
  }

  for (unsigned i = 0; i < 128; i++) {
    for (unsigned k = 0; k < 8; k++) {
      // The escape share shrinks as i grows, from half of kInitBinEsc[k] at i = 0 to 1/129 of it
      // at i = 127. The eight columns repeat across the row.
      const uint16_t value = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
      for (unsigned m = 0; m < 64; m += 8) binSumm_[i][k + m] = value;
    }
  }
  for (unsigned i = 0; i < 25; i++) {
    for (Ppmd7See &see : see_[i]) {
      see.Shift = kPeriodBits - 4;
      // Summ is scaled by Shift, so the starting estimate is 10 for row 0 and 130 for row 24.
      see.Summ = static_cast<uint16_t>((5 * i + 10) << see.Shift);
      see.Count = 4;
    }
  }
}

// Builds the missing contexts between the current one and the found state's
// successor, which still points into the text. Null when memory ran out.
Ppmd7Context *Ppmd7Model::CreateSuccessors(bool skip) {
  Ppmd7Context *c = minContext_;
  const uint32_t upBranch = foundState_->Successor();
  const uint8_t symbol = foundState_->Symbol;
  // The chain of states to link is at most one per order.
  Ppmd7State *ps[kMaxOrder];
  unsigned numPs = 0;
  // With skip set, the found state is left out and the caller links it to the returned context.
  if (!skip) ps[numPs++] = foundState_;

  while (c->Suffix != 0) {
    c = Context(c->Suffix);
    Ppmd7State *s;
    if (c->NumStats != 1) {
      // No end test: the symbol must already be present in every shorter context.
      for (s = Stats(c); s->Symbol != symbol; s++) {
      }
    } else {
      s = c->OneState();
    }
    const uint32_t successor = s->Successor();
    // This shorter context already leads to a real context, so the new ones are built on top of
    // that one.
    if (successor != upBranch) {
      c = Context(successor);
      if (numPs == 0) return c;
      break;
    }
    ps[numPs++] = s;
  }

  // The new contexts each hold one state: the symbol that followed in the text.
  Ppmd7State upState;
  upState.Symbol = *mem_.Ptr<uint8_t>(upBranch);
  upState.SetSuccessor(upBranch + 1);
  if (c->NumStats == 1) {
    upState.Freq = c->OneState()->Freq;
  } else {
    Ppmd7State *s;
    for (s = Stats(c); s->Symbol != upState.Symbol; s++) {
    }
    const uint32_t cf = s->Freq - 1u;
    const uint32_t s0 = c->SummFreq - c->NumStats - cf;
    // Scales the frequency down to a fresh context. With Freq 5, SummFreq 20 and 4 states, cf = 4
    // and s0 = 12, giving 2; with Freq 9, cf = 8 and s0 = 8, giving 3.
    upState.Freq = static_cast<uint8_t>(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
  }

  do {
    Ppmd7Context *c1 = static_cast<Ppmd7Context *>(mem_.AllocContext());
    if (!c1) return nullptr;
    c1->NumStats = 1;
    *c1->OneState() = upState;
    c1->Suffix = mem_.Ref(c);
    // ps was filled from longest to shortest, so popping from its end makes each new context the
    // suffix of the next.
    ps[--numPs]->SetSuccessor(mem_.Ref(c1));
    c = c1;
  } while (numPs != 0);
  return c;
}

void Ppmd7Model::UpdateModel() {
  uint32_t fSuccessor = foundState_->Successor();
  const uint8_t fSymbol = foundState_->Symbol;

  // Credit the symbol in the next shorter context as well.
  if (foundState_->Freq < kMaxFreq / 4 && minContext_->Suffix != 0) {
    Ppmd7Context *c = Context(minContext_->Suffix);
    if (c->NumStats == 1) {
      Ppmd7State *s = c->OneState();
      if (s->Freq < 32) s->Freq++;
    } else {
      Ppmd7State *s = Stats(c);
      if (s->Symbol != fSymbol) {
        do {
          s++;
        } while (s->Symbol != fSymbol);
        // One swap toward the front keeps frequent symbols early; s then follows its state to the
        // new slot.
        if (s[0].Freq >= s[-1].Freq) {
          SwapStates(&s[0], &s[-1]);
          s--;
        }
      }
      // Both counts change together or not at all, so SummFreq stays in step with the states.
      if (s->Freq < kMaxFreq - 9) {
        s->Freq = static_cast<uint8_t>(s->Freq + 2);
        c->SummFreq = static_cast<uint16_t>(c->SummFreq + 2);
      }
    }
  }

  if (orderFall_ == 0) {
    minContext_ = maxContext_ = CreateSuccessors(true);
    if (!minContext_) {
      RestartModel();
      return;
    }
    foundState_->SetSuccessor(mem_.Ref(minContext_));
    return;
  }

  if (!mem_.AppendText(fSymbol)) {
    RestartModel();
    return;
  }
  // The position where the next symbol will be stored; CreateSuccessors later reads that byte.
  uint32_t successor = mem_.Ref(mem_.Text());

  if (fSuccessor != 0) {
    // Text lies below the contexts in the pool, so comparing references tells the two kinds of
    // successor apart.
    if (fSuccessor <= successor) {
      // Still raw text: the contexts it stands for are built now.
      Ppmd7Context *cs = CreateSuccessors(false);
      if (!cs) {
        RestartModel();
        return;
      }
      fSuccessor = mem_.Ref(cs);
    }
    if (--orderFall_ == 0) {
      // The states added below link straight to the real context, so the byte just appended is not
      // needed for them.
      successor = fSuccessor;
      if (maxContext_ != minContext_) mem_.UnappendText();
    }
  } else {
    foundState_->SetSuccessor(successor);
    fSuccessor = mem_.Ref(minContext_);
  }

  // Add the symbol to every longer context that escaped to reach it.
  const unsigned ns = minContext_->NumStats;
  const uint32_t s0 = minContext_->SummFreq - ns - (foundState_->Freq - 1u);
  const uint32_t fFreq = foundState_->Freq;
  for (Ppmd7Context *c = maxContext_; c != minContext_; c = Context(c->Suffix)) {
    const unsigned ns1 = c->NumStats;
    if (ns1 != 1) {
      // A unit holds two states, so an even count means the array is full. Growing may move it,
      // hence the new reference.
      if ((ns1 & 1) == 0) {
        void *stats = mem_.ExpandByOneUnit(Stats(c), ns1 >> 1);
        if (!stats) {
          RestartModel();
          return;
        }
        c->Stats = mem_.Ref(stats);
      }
      c->SummFreq = static_cast<uint16_t>(c->SummFreq + (2 * ns1 < ns) +
                                          2 * ((4 * ns1 <= ns) & (c->SummFreq <= 8 * ns1)));
    } else {
      Ppmd7State *s = static_cast<Ppmd7State *>(mem_.AllocUnits(0));
      if (!s) {
        RestartModel();
        return;
      }
      *s = *c->OneState();
      c->Stats = mem_.Ref(s);
      s->Freq = static_cast<uint8_t>(s->Freq < kMaxFreq / 4 - 1 ? s->Freq * 2 : kMaxFreq - 4);
      c->SummFreq = static_cast<uint16_t>(s->Freq + initEsc_ + (ns > 3));
    }
    // Estimates the new state's frequency: 1 to 3 if it looks rare here, 4 to 7 otherwise. With
    // fFreq 5, s0 12 and SummFreq 20, cf = 260 and sf = 32; 260 is at least 192 but below 288, so
    // the frequency is 4 and SummFreq becomes 24.
    uint32_t cf = 2 * fFreq * (c->SummFreq + 6u);
    const uint32_t sf = s0 + c->SummFreq;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      c->SummFreq = static_cast<uint16_t>(c->SummFreq + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      c->SummFreq = static_cast<uint16_t>(c->SummFreq + cf);
    }
    Ppmd7State *s = Stats(c) + ns1;
    s->SetSuccessor(successor);
    s->Symbol = fSymbol;
    s->Freq = static_cast<uint8_t>(cf);
    c->NumStats = static_cast<uint16_t>(ns1 + 1);
  }
  maxContext_ = minContext_ = Context(fSuccessor);
}

// Halves the frequencies of the current context (the found state first, kept
// sorted by frequency) and drops the states that fall to zero.
void Ppmd7Model::Rescale() {
  Ppmd7State *stats = Stats(minContext_);
  Ppmd7State *s = foundState_;
  {
    const Ppmd7State found = *s;
    for (; s != stats; s--) s[0] = s[-1];
    *s = found;
  }
  // Starts as everything but the found state; the loop subtracts each old frequency, leaving the
  // escape weight.
  unsigned escFreq = minContext_->SummFreq - s->Freq;
  s->Freq = static_cast<uint8_t>(s->Freq + 4);
  // Rounds the halves up unless orderFall_ is 0; only when rounding down can a frequency of 1
  // become 0 and its state be dropped.
  const unsigned adder = orderFall_ != 0;
  s->Freq = static_cast<uint8_t>((s->Freq + adder) >> 1);
  unsigned sumFreq = s->Freq;

  unsigned i = minContext_->NumStats - 1;
  do {
    escFreq -= (++s)->Freq;
    s->Freq = static_cast<uint8_t>((s->Freq + adder) >> 1);
    sumFreq += s->Freq;
    if (s[0].Freq > s[-1].Freq) {
      Ppmd7State *s1 = s;
      const Ppmd7State moved = *s1;
      do {
        s1[0] = s1[-1];
      } while (--s1 != stats && moved.Freq > s1[-1].Freq);
      *s1 = moved;
    }
  } while (--i);

  if (s->Freq == 0) {
    const unsigned numStats = minContext_->NumStats;
    do {
      // Zeros are sorted to the end, and the first state stops the scan since its added 4 keeps it
      // at 2 or more.
      i++;
    } while ((--s)->Freq == 0);
    escFreq += i;
    minContext_->NumStats = static_cast<uint16_t>(numStats - i);
    if (minContext_->NumStats == 1) {
      Ppmd7State only = *stats;
      do {
        // Halves both, rounding the frequency up, until the escape weight is at most 1: 9 and 5
        // become 5 and 2, then 3 and 1.
        only.Freq = static_cast<uint8_t>(only.Freq - (only.Freq >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      // Sized by the old state count, as that is how the array was allocated.
      mem_.InsertNode(stats, Ppmd7SubAllocator::UnitsToIndex((numStats + 1) >> 1));
      *(foundState_ = minContext_->OneState()) = only;
      return;
    }
    const unsigned n0 = (numStats + 1) >> 1;
    const unsigned n1 = (minContext_->NumStats + 1u) >> 1;
    if (n0 != n1) minContext_->Stats = mem_.Ref(mem_.ShrinkUnits(stats, n0, n1));
  }
  // Half the escape weight is kept, rounded up: 5 becomes 3.
  minContext_->SummFreq = static_cast<uint16_t>(sumFreq + escFreq - (escFreq >> 1));
  foundState_ = Stats(minContext_);
}

} // namespace selvane::core
