// The PPMd variant H encoder: the mirror image of the core's symbol decoder,
// driving the same model through the same coding steps.
#include "Ppmd7Encoder.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "codecs/core/Ppmd7Model.h"
#include "RangeEncoder.h"

namespace selvane::build {

namespace {

using core::Ppmd7Model;
using core::Ppmd7State;

// `symbol` is a byte, or -1 for the end mark (escape through every context).
void EncodeSymbol(Ppmd7Model &model, RangeEncoder &rc, int symbol) {
  uint8_t charMask[256];
  core::Ppmd7Context *mc = model.MinContext();
  if (mc->NumStats != 1) {
    Ppmd7State *s = model.Stats(mc);
    // The first state needs no search, and its interval starts at 0. Here and below, the interval
    // is encoded before the model update, which changes the frequencies it is made of.
    if (s->Symbol == symbol) {
      rc.Encode(0, s->Freq, mc->SummFreq);
      model.UpdateFirst(s);
      return;
    }
    model.OnFirstMiss();
    // Each symbol's interval starts at the sum of the frequencies before it. With frequencies 5,
    // 3, 2 and a SummFreq of 12, the third symbol gets start 8 and size 2, and the escape gets the
    // remaining 10 to 12.
    uint32_t sum = s->Freq;
    unsigned i = mc->NumStats - 1;
    do {
      if ((++s)->Symbol == symbol) {
        rc.Encode(sum, s->Freq, mc->SummFreq);
        model.UpdateOther(s);
        return;
      }
      sum += s->Freq;
    } while (--i);
    model.OnMultiEscape();
    // The mask is ANDed with frequencies later: 0xFF keeps a symbol's frequency, 0 removes a
    // symbol already ruled out by an escape.
    std::memset(charMask, 0xFF, sizeof(charMask));
    for (Ppmd7State *m = model.Stats(mc); m <= s; m++) charMask[m->Symbol] = 0;
    rc.Encode(sum, mc->SummFreq - sum, mc->SummFreq);
  } else {
    uint16_t &prob = model.BinaryProbability();
    Ppmd7State *s = mc->OneState();
    if (s->Symbol == symbol) {
      rc.EncodeBinary(prob, false);
      Ppmd7Model::UpdateBinaryHit(prob);
      model.UpdateBinary(s);
      return;
    }
    rc.EncodeBinary(prob, true);
    model.OnBinaryEscape(prob);
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
  }

  for (;;) {
    const unsigned numMasked = model.MinContext()->NumStats;
    // With no shorter context left, the end mark is complete: its last escape has already been
    // encoded.
    if (!model.EscapeToSuffix(numMasked)) return;
    mc = model.MinContext();
    uint32_t escFreq;
    core::Ppmd7See *see = model.MakeEscapeFreq(numMasked, &escFreq);

    // Sum the unmasked frequencies, noting where the symbol's interval starts.
    Ppmd7State *found = nullptr;
    // Frequencies 4 (masked), 6 and 3 with an escape frequency of 2 give the third symbol low 6
    // and size 3 of 11, and the escape low 9 and size 2.
    uint32_t low = 0, sum = 0;
    Ppmd7State *s = model.Stats(mc);
    for (unsigned i = mc->NumStats; i != 0; i--, s++) {
      if (s->Symbol == symbol && charMask[s->Symbol]) {
        found = s;
        low = sum;
      }
      sum += s->Freq & charMask[s->Symbol];
    }
    if (found) {
      rc.Encode(low, found->Freq, sum + escFreq);
      Ppmd7Model::UpdateSee(see);
      model.UpdateAfterEscape(found);
      return;
    }
    rc.Encode(sum, escFreq, sum + escFreq);
    see->Summ = static_cast<uint16_t>(see->Summ + sum + escFreq);
    // Masks every symbol of this context, which is why its NumStats serves as numMasked in the
    // next round.
    s = model.Stats(mc);
    for (unsigned i = mc->NumStats; i != 0; i--, s++) charMask[s->Symbol] = 0;
  }
}

} // namespace

// The range encoder keeps a reference to pending_, where its bytes collect until Drain.
Ppmd7Encoder::Ppmd7Encoder(unsigned order, uint32_t memorySize)
    : model_(std::make_unique<Ppmd7Model>()), rc_(pending_) {
  if (model_->Allocate(memorySize) != core::kStatusOk || model_->Init(order) != core::kStatusOk)
    throw std::runtime_error("PPMd model properties");
}

// Defined here because the header only declares the model type, and unique_ptr needs it complete
// to delete it.
Ppmd7Encoder::~Ppmd7Encoder() = default;

void Ppmd7Encoder::Encode(const uint8_t *data, size_t size, std::string &out) {
  for (size_t i = 0; i < size; ++i) EncodeSymbol(*model_, rc_, data[i]);
  Drain(out);
}

// The end mark must go in before the flush, and nothing can be encoded after it.
void Ppmd7Encoder::Finish(bool endMark, std::string &out) {
  if (endMark) EncodeSymbol(*model_, rc_, -1);
  rc_.Flush();
  Drain(out);
}

void Ppmd7Encoder::Drain(std::string &out) {
  // The range encoder may still hold back bytes that a carry can change, so the output is complete
  // only after Finish.
  out.append(pending_.begin(), pending_.end());
  pending_.clear();
}

std::string Ppmd7Encode(const std::string &data, unsigned order, uint32_t memorySize, bool endMark) {
  Ppmd7Encoder encoder(order, memorySize);
  std::string out;
  encoder.Encode(reinterpret_cast<const uint8_t *>(data.data()), data.size(), out);
  encoder.Finish(endMark, out);
  return out;
}

} // namespace selvane::build
