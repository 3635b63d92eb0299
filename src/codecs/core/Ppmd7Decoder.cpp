// Symbol decoding of the 7z PPMd method: one symbol from the current context,
// or escapes down the suffix chain with the symbols already ruled out masked.
#include "codecs/core/Ppmd7Decoder.h"

#include <cstring>

namespace selvane::core {

namespace {

inline int DecodeSymbol(Ppmd7Model &model, Ppmd7RangeDecoder &rc) {
  // 0xFF for a symbol still possible, 0 for one ruled out by an escape; used
  // as an AND mask on frequencies.
  uint8_t charMask[256];
  Ppmd7Context *mc = model.MinContext();
  if (mc->NumStats != 1) {
    Ppmd7State *s = model.Stats(mc);
    const uint32_t summFreq = mc->SummFreq;
    const uint32_t count = rc.GetThreshold(summFreq);
    uint32_t hiCnt = s->Freq;
    if (count < hiCnt) {
      model.PrefetchSuccessor(s);
      rc.Decode(0, s->Freq);
      const uint8_t symbol = s->Symbol;
      model.UpdateFirst(s);
      return symbol;
    }
    model.OnFirstMiss();
    unsigned i = mc->NumStats - 1;
    do {
      if ((hiCnt += (++s)->Freq) > count) {
        model.PrefetchSuccessor(s);
        rc.Decode(hiCnt - s->Freq, s->Freq);
        const uint8_t symbol = s->Symbol;
        model.UpdateOther(s);
        return symbol;
      }
    } while (--i);
    if (count >= summFreq) return kPpmd7DataError;
    model.OnMultiEscape();
    rc.Decode(hiCnt, summFreq - hiCnt);
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
    i = mc->NumStats - 1;
    do {
      charMask[(--s)->Symbol] = 0;
    } while (--i);
  } else {
    uint16_t &prob = model.BinaryProbability();
    Ppmd7State *s = mc->OneState();
    if (rc.DecodeBit(prob) == 0) {
      model.PrefetchSuccessor(s);
      Ppmd7Model::UpdateBinaryHit(prob);
      const uint8_t symbol = s->Symbol;
      model.UpdateBinary(s);
      return symbol;
    }
    model.OnBinaryEscape(prob);
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
  }

  for (;;) {
    const unsigned numMasked = model.MinContext()->NumStats;
    if (!model.EscapeToSuffix(numMasked)) return kPpmd7EndMark;
    mc = model.MinContext();

    // The frequencies of the states not ruled out yet. A plain sum over the
    // whole context: no loop exit or store waits on the symbols' loads, and
    // the lines it reads are in the cache for the second pass below.
    Ppmd7State *const first = model.Stats(mc);
    Ppmd7State *const end = first + mc->NumStats;
    uint32_t hiCnt = 0;
    for (const Ppmd7State *s = first; s != end; s++) hiCnt += s->Freq & charMask[s->Symbol];

    uint32_t freqSum;
    Ppmd7See *see = model.MakeEscapeFreq(numMasked, &freqSum);
    freqSum += hiCnt;
    const uint32_t count = rc.GetThreshold(freqSum);
    if (count < hiCnt) {
      Ppmd7State *s = first;
      for (hiCnt = s->Freq & charMask[s->Symbol]; hiCnt <= count; hiCnt += s->Freq & charMask[s->Symbol]) s++;
      rc.Decode(hiCnt - s->Freq, s->Freq);
      Ppmd7Model::UpdateSee(see);
      const uint8_t symbol = s->Symbol;
      model.UpdateAfterEscape(s);
      return symbol;
    }
    if (count >= freqSum) return kPpmd7DataError;
    rc.Decode(hiCnt, freqSum - hiCnt);
    see->Summ = static_cast<uint16_t>(see->Summ + freqSum);
    for (const Ppmd7State *s = first; s != end; s++) charMask[s->Symbol] = 0;
  }
}

} // namespace

size_t Ppmd7DecodeBlock(Ppmd7Model &model, Ppmd7RangeDecoder &rc, uint8_t *out, size_t size,
                        const bool &inputExhausted, int *endSymbol) {
  *endSymbol = 0;
  size_t produced = 0;
  while (produced < size) {
    const int symbol = DecodeSymbol(model, rc);
    if (symbol < 0) {
      *endSymbol = symbol;
      break;
    }
    if (inputExhausted) break;
    out[produced++] = static_cast<uint8_t>(symbol);
  }
  return produced;
}

} // namespace selvane::core
