// The PPMd variant H encoder for tests: the mirror image of the core's symbol
// decoder, driving the same model through the same coding steps.
#include "Ppmd7Encoder.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "codecs/core/Ppmd7Model.h"

namespace selvane::test {

namespace {

using core::Ppmd7Model;
using core::Ppmd7State;

// Carry-propagating range encoder: 64-bit low, the byte pending a possible
// carry in `cache_`, and a run of 0xFF bytes behind it in `cacheSize_`.
class RangeEncoder {
public:
  explicit RangeEncoder(std::string &out) : out_(out) {}

  void Encode(uint32_t start, uint32_t size, uint32_t total) {
    // The division also changes range_, which the next line scales. With range 1000, start 3, size
    // 2 and total 10, low grows by 300 and range becomes 200.
    low_ += start * (range_ /= total);
    range_ *= size;
    Normalize();
  }
  void EncodeBit(uint32_t size0, unsigned bit) {
    // size0 is the share of bit 0 in 1/16384 units; bit 0 takes the lower part of the range.
    const uint32_t bound = (range_ >> 14) * size0;
    if (bit == 0) {
      range_ = bound;
    } else {
      low_ += bound;
      range_ -= bound;
    }
    Normalize();
  }
  void Flush() {
    for (int i = 0; i < 5; i++) ShiftLow();
  }

private:
  void Normalize() {
    while (range_ < (1u << 24)) {
      range_ <<= 8;
      ShiftLow();
    }
  }
  void ShiftLow() {
    // A top byte of FF without a carry is only counted, since a later carry could still ripple
    // through it. Otherwise the held bytes go out with the carry added: cache 12 and one FF become
    // 13 00 (hex).
    if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
      uint8_t pending = cache_;
      do {
        out_.push_back(static_cast<char>(static_cast<uint8_t>(pending + (low_ >> 32))));
        pending = 0xFF;
      } while (--cacheSize_ != 0);
      cache_ = static_cast<uint8_t>(static_cast<uint32_t>(low_) >> 24);
    }
    cacheSize_++;
    low_ = static_cast<uint32_t>(low_) << 8;
  }

  std::string &out_;
  uint64_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  uint8_t cache_ = 0;
  // Counts cache_ itself as well as the FF run, hence the start at 1.
  uint64_t cacheSize_ = 1;
};

// `symbol` is a byte, or -1 for the end mark (escape through every context).
void EncodeSymbol(Ppmd7Model &model, RangeEncoder &rc, int symbol) {
  uint8_t charMask[256];
  core::Ppmd7Context *mc = model.MinContext();
  if (mc->NumStats != 1) {
    Ppmd7State *s = model.Stats(mc);
    if (s->Symbol == symbol) {
      rc.Encode(0, s->Freq, mc->SummFreq);
      model.UpdateFirst(s);
      return;
    }
    model.OnFirstMiss();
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
    std::memset(charMask, 0xFF, sizeof(charMask));
    // The search left s on the last state, so this rules out every symbol of the context.
    for (Ppmd7State *m = model.Stats(mc); m <= s; m++) charMask[m->Symbol] = 0;
    rc.Encode(sum, mc->SummFreq - sum, mc->SummFreq);
  } else {
    uint16_t &prob = model.BinaryProbability();
    Ppmd7State *s = mc->OneState();
    if (s->Symbol == symbol) {
      rc.EncodeBit(prob, 0);
      Ppmd7Model::UpdateBinaryHit(prob);
      model.UpdateBinary(s);
      return;
    }
    rc.EncodeBit(prob, 1);
    model.OnBinaryEscape(prob);
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
  }

  for (;;) {
    const unsigned numMasked = model.MinContext()->NumStats;
    // With no shorter context left the escapes are complete; the end mark leaves the function
    // here.
    if (!model.EscapeToSuffix(numMasked)) return;
    mc = model.MinContext();
    uint32_t escFreq;
    core::Ppmd7See *see = model.MakeEscapeFreq(numMasked, &escFreq);

    // Sum the unmasked frequencies, noting where the symbol's interval starts.
    Ppmd7State *found = nullptr;
    uint32_t low = 0, sum = 0;
    Ppmd7State *s = model.Stats(mc);
    for (unsigned i = mc->NumStats; i != 0; i--, s++) {
      // A mask of 0xFF keeps a frequency and 0 drops it. With unmasked frequencies 3 and 2 and
      // escFreq 1, the second symbol is coded as (3, 2, 6) and an escape as (5, 1, 6).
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
    s = model.Stats(mc);
    for (unsigned i = mc->NumStats; i != 0; i--, s++) charMask[s->Symbol] = 0;
  }
}

} // namespace

std::string Ppmd7Encode(const std::string &data, unsigned order, uint32_t memorySize, bool endMark) {
  auto model = std::make_unique<Ppmd7Model>();
  if (model->Allocate(memorySize) != core::kStatusOk || model->Init(order) != core::kStatusOk)
    throw std::runtime_error("PPMd model properties");
  std::string out;
  RangeEncoder rc(out);
  // The bytes are read as unsigned char because a signed 0xFF would arrive as -1, the end mark.
  // One model serves all of them, since each step depends on the updates before it.
  for (unsigned char c : data) EncodeSymbol(*model, rc, c);
  if (endMark) EncodeSymbol(*model, rc, -1);
  rc.Flush();
  return out;
}

} // namespace selvane::test
